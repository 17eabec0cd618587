#include "ProxyMetadataRemuxer.h"

#include "CameraMetadataRemuxer.h"

#include <cmath>
#include <limits>

namespace {

// Whole microseconds, kept in double until rounded so that hours keep their microseconds.
int64_t toMicroseconds(double seconds)
{
    constexpr double kMaxSeconds = static_cast<double>(std::numeric_limits<int64_t>::max() / 1000000);
    if (!(seconds > 0))
        return 0;
    return std::llround(std::min(seconds, kMaxSeconds) * 1000000.0);
}

} // namespace

const int ProxyMetadataRemuxer::kCancelled = ffmpeg::CameraMetadataRemuxer::kCancelled;

ProxyMetadataRemuxer::ProxyMetadataRemuxer() = default;

ProxyMetadataRemuxer::~ProxyMetadataRemuxer() = default;

void ProxyMetadataRemuxer::setRemuxerPath(const std::string& media, const std::string& metadata,
                                          const std::string& output)
{
    setRemuxerPathWithTime(media, 0, metadata, 0, output, 0);
}

void ProxyMetadataRemuxer::setRemuxerPathWithTime(const std::string& media, double mediaStartSeconds,
                                                  const std::string& metadata, double metadataStartSeconds,
                                                  const std::string& output, double durationSeconds)
{
    mediaPath = media;
    metadataPath = metadata;
    outputPath = output;
    mediaStart = mediaStartSeconds;
    metadataStart = metadataStartSeconds;
    duration = durationSeconds;
}

void ProxyMetadataRemuxer::setRemuxerMode(int newMode)
{
    mode = newMode;
}

void ProxyMetadataRemuxer::startWithProgressAndCompletion(void (*progress)(double), void (*completion)(int))
{
    progressCallback = progress;
    completionCallback = completion;
    const int result = rewriteExport();
    if (completionCallback)
        completionCallback(result);
}

void ProxyMetadataRemuxer::cancel()
{
    std::lock_guard<std::mutex> lock(handleMutex);
    if (handle)
        handle->cancel();
}

void ProxyMetadataRemuxer::ProxyMetadataRemuxerProgressCallback(void* user, double progress)
{
    auto* self = static_cast<ProxyMetadataRemuxer*>(user);
    if (self->progressCallback)
        self->progressCallback(progress);
}

int ProxyMetadataRemuxer::rewriteExport()
{
    ffmpeg::CameraMetadataRemuxer* remuxer = nullptr;
    {
        std::lock_guard<std::mutex> lock(handleMutex);
        handle = std::make_unique<ffmpeg::CameraMetadataRemuxer>(mediaPath, metadataPath, outputPath,
                                                                 toMicroseconds(mediaStart),
                                                                 toMicroseconds(metadataStart),
                                                                 toMicroseconds(duration));
        remuxer = handle.get();
    }
    remuxer->setNotPzrxOnly(mode);
    remuxer->setProgressCallback(this, &ProxyMetadataRemuxer::ProxyMetadataRemuxerProgressCallback);
    const int result = remuxer->process();
    std::lock_guard<std::mutex> lock(handleMutex);
    handle.reset();
    return result;
}
