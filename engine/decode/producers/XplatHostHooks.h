// What the asynchronous producer asks of the host program: the per-clip camera-metadata worker
// and the proxy-to-origin sample offset. The host stores both functions in the engine's global
// property bag as plain data pointers; the producer works without them.
#ifndef ENGINE_DECODE_PRODUCERS_XPLAT_HOST_HOOKS_H
#define ENGINE_DECODE_PRODUCERS_XPLAT_HOST_HOOKS_H

#include "mlt_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One queued read of metadata samples; only the host looks inside.
class MetaAsyncTask;

// The host's per-clip metadata reader.
class MetaAsyncWorkerInterface
{
public:
    virtual ~MetaAsyncWorkerInterface() = default;
    virtual void SetParam(std::string path) = 0;
    virtual void Start(bool restart) = 0;
    virtual void StopAsync() = 0;
    virtual void StopSync() = 0;
    virtual int getNbSamples(int stream) = 0;
    virtual std::vector<std::string> getMetaRaw(int first, int end, int stream) = 0;
    virtual std::string getMetaRaw0(int stream) = 0;
    // Possibly empty; an equal task already queued or running is returned instead.
    virtual std::shared_ptr<MetaAsyncTask> AddTask(int first, int end, int64_t timeMs, int urgent) = 0;
};

class XplatHostHooks
{
public:
    static constexpr const char* kCreateMetaWorker = "_create_meta_async_worker";
    static constexpr const char* kProxySampleOffset = "_get_proxy_to_origin_sample_offset";

    using CreateMetaWorker = std::shared_ptr<MetaAsyncWorkerInterface> (*)(mlt_producer producer);
    // Bits 32-39 mark a valid answer, the low 32 bits hold the signed offset in origin frames.
    using ProxySampleOffset = int64_t (*)(mlt_properties producer, int frameRateRatio);

    // Empty when the host registered no creator or the creator made nothing.
    static std::shared_ptr<MetaAsyncWorkerInterface> createMetaWorker(mlt_producer producer);
    // Null when the host registered none.
    static ProxySampleOffset proxySampleOffset();
};

#endif
