#include "DNGWriterFactory.h"

#include "AdobeDNGWriter.h"

namespace dng {

std::shared_ptr<IDNGWriter> DNGWriterFactory::CreateDNGWriter(const DNGConfig& config)
{
    if (config.kind != DNGConfig::kKindDNGKit)
        return nullptr;
    return std::make_shared<AdobeDNGWriter>();
}

} // namespace dng
