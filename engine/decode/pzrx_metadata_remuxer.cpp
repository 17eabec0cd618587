// The C face of the camera-metadata remuxer; the work is CameraMetadataRemuxer's.

#include "pzrx_metadata_remuxer.h"

#include "CameraMetadataRemuxer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>

struct pzrx_metadata_remuxer_context
{
    std::string mediaPath;
    std::string metadataPath;
    std::string outputPath;
    int64_t inPointUs = 0;
    int64_t metadataInPointUs = 0;
    int64_t durationUs = 0;
    int notPzrxOnly = 0;
    std::atomic<float> progress{0.0f};
    void *userData = nullptr;
    pzrx_metadata_remuxer_progress_callback callback = nullptr;
    // The remuxer exists only while process runs, so a cancel before it has nothing to reach;
    // the mutex keeps a cancel from reaching one that process is destroying.
    std::mutex remuxerMutex;
    std::unique_ptr<ffmpeg::CameraMetadataRemuxer> remuxer;
};

namespace {

void forwardProgress(void *user, double progress)
{
    auto *ctx = static_cast<pzrx_metadata_remuxer_context *>(user);
    ctx->progress = static_cast<float>(progress);
    if (ctx->callback)
        ctx->callback(ctx->userData, progress);
}

ffmpeg::CameraMetadataRemuxer *startJob(pzrx_metadata_remuxer_context *ctx)
{
    std::lock_guard<std::mutex> lock(ctx->remuxerMutex);
    ctx->remuxer = std::make_unique<ffmpeg::CameraMetadataRemuxer>(ctx->mediaPath, ctx->metadataPath, ctx->outputPath,
                                                                   ctx->inPointUs, ctx->metadataInPointUs,
                                                                   ctx->durationUs);
    ctx->remuxer->setNotPzrxOnly(ctx->notPzrxOnly);
    ctx->remuxer->setProgressCallback(ctx, forwardProgress);
    return ctx->remuxer.get();
}

void endJob(pzrx_metadata_remuxer_context *ctx)
{
    std::lock_guard<std::mutex> lock(ctx->remuxerMutex);
    ctx->remuxer.reset();
}

} // namespace

extern "C" {

pzrx_metadata_remuxer_context *pzrx_metadata_remuxer_init_with_inout(const char *mediaPath,
                                                                     const char *metadataPath,
                                                                     const char *outputPath, int64_t inPointUs,
                                                                     int64_t metadataInPointUs, int64_t durationUs)
{
    if (!mediaPath || !metadataPath || !outputPath)
        return nullptr;
    auto *ctx = new (std::nothrow) pzrx_metadata_remuxer_context;
    if (!ctx)
        return nullptr;
    ctx->mediaPath = mediaPath;
    ctx->metadataPath = metadataPath;
    ctx->outputPath = outputPath;
    ctx->inPointUs = std::max<int64_t>(inPointUs, 0);
    ctx->metadataInPointUs = std::max<int64_t>(metadataInPointUs, 0);
    ctx->durationUs = std::max<int64_t>(durationUs, 0);
    return ctx;
}

pzrx_metadata_remuxer_context *pzrx_metadata_remuxer_init(const char *mediaPath, const char *metadataPath,
                                                          const char *outputPath)
{
    return pzrx_metadata_remuxer_init_with_inout(mediaPath, metadataPath, outputPath, 0, 0, 0);
}

void pzrx_metadata_remuxer_set_not_pzrx_only(pzrx_metadata_remuxer_context *ctx, int notPzrxOnly)
{
    if (ctx)
        ctx->notPzrxOnly = notPzrxOnly;
}

void pzrx_metadata_remuxer_set_progress_callback(pzrx_metadata_remuxer_context *ctx, void *userData,
                                                 pzrx_metadata_remuxer_progress_callback callback)
{
    if (!ctx)
        return;
    ctx->userData = userData;
    ctx->callback = callback;
}

void pzrx_metadata_remuxer_cancel(pzrx_metadata_remuxer_context *ctx)
{
    if (!ctx)
        return;
    std::lock_guard<std::mutex> lock(ctx->remuxerMutex);
    if (ctx->remuxer)
        ctx->remuxer->cancel();
}

float pzrx_metadata_remuxer_get_progress(pzrx_metadata_remuxer_context *ctx)
{
    return ctx ? ctx->progress.load() : 0.0f;
}

int pzrx_metadata_remuxer_process(pzrx_metadata_remuxer_context *ctx)
{
    if (!ctx)
        return AVERROR_BUG;
    ctx->progress = 0.0f;
    const int result = startJob(ctx)->process();
    endJob(ctx);
    ctx->progress = 1.0f;
    return result;
}

void pzrx_metadata_remuxer_destroy(pzrx_metadata_remuxer_context *ctx)
{
    delete ctx;
}

} // extern "C"
