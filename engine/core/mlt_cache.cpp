#include "mlt_cache.h"

#include "mlt_frame.h"
#include "mlt_log.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace mlt::internal {

/* One cached value; its destructor runs when the last reference to the item goes away. */
class CacheItem
{
public:
    CacheItem(void *key, void *data, int size, mlt_destructor destructor)
        : key(key), data(data), size(size), destructor(destructor)
    {
    }
    ~CacheItem()
    {
        if (data && destructor)
            destructor(data);
    }
    CacheItem(const CacheItem &) = delete;
    CacheItem &operator=(const CacheItem &) = delete;

    void *const key;
    void *const data;
    const int size;
    const mlt_destructor destructor;
};

/* The object behind an mlt_cache handle: a most-recently-used-first list with a key index. */
class Cache
{
public:
    using ItemRef = std::shared_ptr<CacheItem>;

    int getSize() const;
    void setSize(int size);
    void put(void *key, void *data, int size, mlt_destructor destructor);
    /* A new reference to the key's item, now the most recently used; null when absent. */
    ItemRef get(void *key);
    void purge(void *key);
    void clear();

private:
    using Entries = std::list<ItemRef>;
    // References taken out of the cache; they are dropped once the lock is released, so an
    // item destructor that calls back into the cache cannot deadlock.
    using Dropped = std::vector<ItemRef>;

    void remove(Entries::iterator entry, Dropped &dropped);
    void evictDownTo(long limit, Dropped &dropped);

    mutable std::mutex lock;
    int sizeLimit = 4;
    Entries entries;
    std::unordered_map<void *, Entries::iterator> index;
};

int Cache::getSize() const
{
    std::lock_guard guard(lock);
    return sizeLimit;
}

void Cache::setSize(int size)
{
    Dropped dropped;
    std::lock_guard guard(lock);
    sizeLimit = size;
    evictDownTo(size, dropped);
}

void Cache::put(void *key, void *data, int size, mlt_destructor destructor)
{
    auto item = std::make_shared<CacheItem>(key, data, size, destructor);
    Dropped dropped;
    std::lock_guard guard(lock);
    if (auto found = index.find(key); found != index.end())
        remove(found->second, dropped);
    else
        evictDownTo(long(sizeLimit) - 1, dropped);
    entries.push_front(std::move(item));
    index[key] = entries.begin();
}

Cache::ItemRef Cache::get(void *key)
{
    std::lock_guard guard(lock);
    const auto found = index.find(key);
    if (found == index.end())
        return nullptr;
    entries.splice(entries.begin(), entries, found->second);
    return entries.front();
}

void Cache::purge(void *key)
{
    Dropped dropped;
    std::lock_guard guard(lock);
    if (auto found = index.find(key); found != index.end())
        remove(found->second, dropped);
}

void Cache::clear()
{
    Entries dropped;
    std::lock_guard guard(lock);
    index.clear();
    dropped.swap(entries);
}

void Cache::remove(Entries::iterator entry, Dropped &dropped)
{
    index.erase((*entry)->key);
    dropped.push_back(std::move(*entry));
    entries.erase(entry);
}

void Cache::evictDownTo(long limit, Dropped &dropped)
{
    while (!entries.empty() && static_cast<long>(entries.size()) > limit)
        remove(std::prev(entries.end()), dropped);
}

} // namespace mlt::internal

using mlt::internal::Cache;

namespace {

Cache *impl(mlt_cache cache)
{
    return reinterpret_cast<Cache *>(cache);
}

Cache::ItemRef *handle(mlt_cache_item item)
{
    return reinterpret_cast<Cache::ItemRef *>(item);
}

} // namespace

extern "C" {

mlt_cache mlt_cache_init(void)
{
    return reinterpret_cast<mlt_cache>(new (std::nothrow) Cache());
}

void mlt_cache_close(mlt_cache cache)
{
    if (!cache)
        return;
    impl(cache)->clear();
    delete impl(cache);
}

void mlt_cache_set_size(mlt_cache cache, int size)
{
    if (cache)
        impl(cache)->setSize(size);
}

int mlt_cache_get_size(mlt_cache cache)
{
    return cache ? impl(cache)->getSize() : 0;
}

void mlt_cache_put(mlt_cache cache, void *key, void *data, int size, mlt_destructor destructor)
{
    if (cache)
        impl(cache)->put(key, data, size, destructor);
}

mlt_cache_item mlt_cache_get(mlt_cache cache, void *key)
{
    if (!cache)
        return nullptr;
    Cache::ItemRef item = impl(cache)->get(key);
    if (!item)
        return nullptr;
    return reinterpret_cast<mlt_cache_item>(new Cache::ItemRef(std::move(item)));
}

void mlt_cache_purge(mlt_cache cache, void *key)
{
    if (cache && key)
        impl(cache)->purge(key);
}

void *mlt_cache_item_data(mlt_cache_item item, int *size)
{
    if (!item)
        return nullptr;
    const Cache::ItemRef &ref = *handle(item);
    if (size)
        *size = ref->size;
    return ref->data;
}

void mlt_cache_item_close(mlt_cache_item item)
{
    delete handle(item);
}

} // extern "C"

namespace {

// Frames are cached by position; the position itself is the key, never dereferenced.
void *frameKey(mlt_position position)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(position));
}

void closeFrame(void *frame)
{
    mlt_frame_close(static_cast<mlt_frame>(frame));
}

} // namespace

void mlt_cache_put_frame(mlt_cache cache, mlt_frame frame)
{
    if (!cache || !frame)
        return;
    mlt_frame copy = mlt_frame_clone(frame, 1);
    if (copy)
        mlt_cache_put(cache, frameKey(mlt_frame_original_position(frame)), copy, 1, closeFrame);
}

mlt_frame mlt_cache_get_frame(mlt_cache cache, mlt_position position)
{
    mlt_cache_item item = mlt_cache_get(cache, frameKey(position));
    if (!item)
        return nullptr;
    mlt_frame result = mlt_frame_clone(static_cast<mlt_frame>(mlt_cache_item_data(item, nullptr)), 1);
    mlt_cache_item_close(item);
    mlt_log(nullptr, MLT_LOG_DEBUG, "mlt_cache_get_frame: hit pos %p, result %p\n", frameKey(position), (void *) result);
    return result;
}
