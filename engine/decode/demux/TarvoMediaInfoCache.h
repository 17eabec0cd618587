// The process-wide cache of file information records by file ID, so that the adaptors and
// readers of one source do not each open and probe it. Records are shared pointers: one handed
// out stays valid for its holders after eviction. Any thread may call it.
#ifndef ENGINE_DECODE_DEMUX_TARVO_MEDIA_INFO_CACHE_H
#define ENGINE_DECODE_DEMUX_TARVO_MEDIA_INFO_CACHE_H

#include "MltMediaFileInfo.h"
#include "OrderedLRUCache.h"

#include "input/IOContext.h"

#include <memory>
#include <mutex>
#include <string>

class TarvoMediaInfoCache
{
public:
    static constexpr size_t kCapacity = 500;

    // Created on first use, never destroyed.
    static TarvoMediaInfoCache& getInstance();

    void add(const std::string& fileId, const std::shared_ptr<MltMediaFileInfo>& info);
    // Empty when absent; a hit becomes the most recent entry.
    std::shared_ptr<MltMediaFileInfo> get(const std::string& fileId);
    // With useCache, a cached record of the context's file ID; otherwise (or on a miss) probes a
    // fork of the context with a throw-away demuxer, which stores the record under the file ID
    // when that is not empty. Empty when the source cannot be opened. The caller's context and
    // its position are untouched.
    std::shared_ptr<MltMediaFileInfo> get(const std::shared_ptr<tarvo::IOContext>& context, bool useCache);

private:
    TarvoMediaInfoCache();

    tarvo::OrderedLRUCache<std::string, std::shared_ptr<MltMediaFileInfo>> cache_;
    std::mutex mutex_;
};

#endif
