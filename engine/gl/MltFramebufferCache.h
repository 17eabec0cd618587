/*
 * MltFramebufferCache.h -- the idle framebuffers of the GL texture pool, kept for reuse.
 *
 * Making a framebuffer (pixel buffer and texture) is far too slow for every rendered frame, so
 * framebuffers nobody uses wait here under a key of their size and texture options and go to
 * the next request with the same key; per key, the one returned last goes out first. The
 * colour attachment is not part of the key.
 *
 * Every operation runs on the shared context's serial queue, so callers may be on any thread.
 */
#ifndef MLT_FRAMEBUFFER_CACHE_H
#define MLT_FRAMEBUFFER_CACHE_H

#include "MltFramebuffer.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class MltFramebufferCache
{
public:
    MltFramebufferCache();
    ~MltFramebufferCache();
    MltFramebufferCache(const MltFramebufferCache &) = delete;
    MltFramebufferCache &operator=(const MltFramebufferCache &) = delete;

    // "%.1fx%.1f-%d:%d:%d:%d:%d:%d:%d" of the size and the seven options, with "-NOFB" appended
    // when onlyTexture is true (the pool always asks for that form).
    static std::string hashForSize(MltSize size, const MltTextureOptions &options, bool onlyTexture);

    // An idle framebuffer with the same key, else a new one; null only when making one fails.
    std::shared_ptr<MltFramebuffer> fetchFramebufferForSize(MltSize size, const MltTextureOptions &options,
                                                            const void *colorAttachment);
    // Puts a framebuffer nobody uses any more back; null is ignored.
    void returnFramebufferToCache(std::shared_ptr<MltFramebuffer> framebuffer);
    // Drops every idle framebuffer; framebuffers lent out are not affected.
    void purgeAllUnassignedFramebuffers();
    size_t numberOfUnassignedFramebuffers();

    // The idle framebuffers by slot key ("<key>-<slot>") and, per key, the slots in use.
    std::map<std::string, std::shared_ptr<MltFramebuffer>> framebufferCache();
    std::map<std::string, int> framebufferTypeCounts();

private:
    static std::string slotKey(const std::string &key, int slot);

    std::map<std::string, std::shared_ptr<MltFramebuffer>> framebufferCache_;
    std::map<std::string, int> framebufferTypeCounts_;
};

#endif
