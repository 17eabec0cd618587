#include "ProxyMetadataRemuxerSeam.h"

#include "StreamLogger.h"

ProxyMetadataRemuxerSeam::~ProxyMetadataRemuxerSeam() = default;

void ProxyMetadataRemuxerSeam::setRemuxerMode(int) { }

void ProxyMetadataRemuxerSeam::setRemuxerPath(std::string, std::string, std::string) { }

void ProxyMetadataRemuxerSeam::startWithProgressAndCompletion(void (*)(double), void (*completion)(int))
{
    pc_editor::WarnLogger() << "[EngineBridge] engine call not built yet: ProxyMetadataRemuxer";
    if (completion != nullptr) {
        completion(kNotImplemented);
    }
}

void ProxyMetadataRemuxerSeam::cancel() { }
