#include "TarvoMediaInfoCache.h"

#include "TarvoFFDemuxer.h"

TarvoMediaInfoCache& TarvoMediaInfoCache::getInstance()
{
    // Never destroyed: records may still be looked up from threads that outlive static
    // destruction.
    static TarvoMediaInfoCache* instance = new TarvoMediaInfoCache();
    return *instance;
}

TarvoMediaInfoCache::TarvoMediaInfoCache() : cache_(kCapacity) {}

void TarvoMediaInfoCache::add(const std::string& fileId, const std::shared_ptr<MltMediaFileInfo>& info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.Put(fileId, info);
}

std::shared_ptr<MltMediaFileInfo> TarvoMediaInfoCache::get(const std::string& fileId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cache_.Contains(fileId) ? cache_.Get(fileId) : nullptr;
}

std::shared_ptr<MltMediaFileInfo> TarvoMediaInfoCache::get(const std::shared_ptr<tarvo::IOContext>& context,
                                                            bool useCache)
{
    if (!context)
        return nullptr;
    if (useCache) {
        if (std::shared_ptr<MltMediaFileInfo> cached = get(context->GetFileID()))
            return cached;
    }
    // Probed outside the lock: two threads missing on one source may both probe; the later
    // record wins and both are valid.
    const std::string fileId = context->GetFileID();
    TarvoFFDemuxer demuxer(fileId, context->Fork());
    if (demuxer.open() < 0)
        return nullptr;
    return demuxer.getFileInfo();
}
