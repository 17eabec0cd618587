// The idle framebuffers of the texture pool; see MltFramebufferCache.h.

#include "MltFramebufferCache.h"

#include "MltContext.h"

#include <cstdio>
#include <utility>

MltFramebufferCache::MltFramebufferCache() = default;

MltFramebufferCache::~MltFramebufferCache() = default;

std::string MltFramebufferCache::hashForSize(MltSize size, const MltTextureOptions &options, bool onlyTexture)
{
    char key[256];
    std::snprintf(key, sizeof key, onlyTexture ? "%.1fx%.1f-%d:%d:%d:%d:%d:%d:%d-NOFB" : "%.1fx%.1f-%d:%d:%d:%d:%d:%d:%d",
                  size.width, size.height, int(options.minFilter), int(options.magFilter), int(options.wrapS),
                  int(options.wrapT), int(options.internalFormat), int(options.format), int(options.type));
    return key;
}

std::string MltFramebufferCache::slotKey(const std::string &key, int slot)
{
    return key + "-" + std::to_string(slot);
}

std::shared_ptr<MltFramebuffer> MltFramebufferCache::fetchFramebufferForSize(MltSize size,
                                                                             const MltTextureOptions &options,
                                                                             const void *colorAttachment)
{
    std::shared_ptr<MltFramebuffer> framebuffer;
    MltContext::sharedRunSynchronously([&] {
        const std::string key = hashForSize(size, options, true);
        auto count = framebufferTypeCounts_.find(key);
        if (count != framebufferTypeCounts_.end() && count->second >= 1) {
            int slot = count->second - 1;
            for (; slot >= 0; --slot) {
                auto idle = framebufferCache_.find(slotKey(key, slot));
                if (idle != framebufferCache_.end()) {
                    framebuffer = std::move(idle->second);
                    framebufferCache_.erase(idle);
                    break;
                }
            }
            count->second = slot < 0 ? 0 : slot;
        }
        if (!framebuffer)
            framebuffer = MltFramebuffer::createWithSize(size, options, colorAttachment);
    });
    return framebuffer;
}

void MltFramebufferCache::returnFramebufferToCache(std::shared_ptr<MltFramebuffer> framebuffer)
{
    if (!framebuffer)
        return;
    MltContext::sharedRunSynchronously([&] {
        const std::string key = hashForSize(framebuffer->size(), framebuffer->textureOptions(), true);
        int &count = framebufferTypeCounts_[key];
        framebufferCache_[slotKey(key, count)] = std::move(framebuffer);
        ++count;
    });
}

void MltFramebufferCache::purgeAllUnassignedFramebuffers()
{
    MltContext::sharedRunSynchronously([&] {
        // Cleared first, destroyed after: a framebuffer's GL release may come back to this queue.
        auto idle = std::move(framebufferCache_);
        framebufferCache_.clear();
        framebufferTypeCounts_.clear();
        idle.clear();
    });
}

size_t MltFramebufferCache::numberOfUnassignedFramebuffers()
{
    size_t count = 0;
    MltContext::sharedRunSynchronously([&] { count = framebufferCache_.size(); });
    return count;
}

std::map<std::string, std::shared_ptr<MltFramebuffer>> MltFramebufferCache::framebufferCache()
{
    std::map<std::string, std::shared_ptr<MltFramebuffer>> copy;
    MltContext::sharedRunSynchronously([&] { copy = framebufferCache_; });
    return copy;
}

std::map<std::string, int> MltFramebufferCache::framebufferTypeCounts()
{
    std::map<std::string, int> copy;
    MltContext::sharedRunSynchronously([&] { copy = framebufferTypeCounts_; });
    return copy;
}
