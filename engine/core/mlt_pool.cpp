#include "mlt_pool.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "internal/Pool.h"
#include "mlt_properties.h"

using mlt::internal::Pool;

namespace {

constexpr int kSmallestPower = 8;  // 256-byte blocks
constexpr int kLargestPower = 30;  // 1 GiB blocks

// Written by mlt_pool_init and mlt_pool_close only; read-only while the engine runs.
mlt_properties s_registry = nullptr;

void destroyPool(void *pool)
{
    delete static_cast<Pool *>(pool);
}

// The smallest class whose blocks hold size bytes after the header, or 0 when none does.
int sizePowerFor(int size)
{
    if (size < 0)
        return 0;
    const int64_t needed = int64_t(size) + int64_t(Pool::kHeaderSize);
    for (int power = kSmallestPower; power <= kLargestPower; ++power) {
        if ((int64_t(1) << power) >= needed)
            return power;
    }
    return 0;
}

Pool *poolAt(int index)
{
    return static_cast<Pool *>(mlt_properties_get_data_at(s_registry, index, nullptr));
}

Pool *poolFor(int power)
{
    return s_registry ? poolAt(power - kSmallestPower) : nullptr;
}

} // namespace

extern "C" {

void mlt_pool_init(void)
{
    if (s_registry)
        return;
    s_registry = mlt_properties_new();
    for (int power = kSmallestPower; power <= kLargestPower; ++power) {
        const std::string name = std::to_string(power);
        mlt_properties_set_data(s_registry, name.c_str(), new Pool(power), 0, destroyPool, nullptr);
    }
}

void *mlt_pool_alloc(int size)
{
    Pool *pool = poolFor(sizePowerFor(size));
    return pool ? pool->acquire() : nullptr;
}

void *mlt_pool_realloc(void *block, int size)
{
    if (!block)
        return mlt_pool_alloc(size);
    Pool *owner = Pool::ownerOf(block);
    // Without an owning pool the block's size is unknown, so its contents cannot be moved.
    if (!owner || size < 0)
        return nullptr;
    if (int64_t(size) <= int64_t(owner->usableSize()))
        return block;
    void *grown = mlt_pool_alloc(size);
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, owner->usableSize());
    owner->release(block);
    return grown;
}

void mlt_pool_release(void *block)
{
    if (!block)
        return;
    if (Pool *owner = Pool::ownerOf(block))
        owner->release(block);
    else
        Pool::freeUnowned(block);
}

int mlt_pool_purge(void)
{
    if (!s_registry)
        return 0;
    const int classes = mlt_properties_count(s_registry);
    for (int index = 0; index < classes; ++index) {
        if (Pool *pool = poolAt(index))
            pool->purge();
    }
    return classes;
}

void mlt_pool_close(void)
{
    mlt_properties_close(s_registry);
    s_registry = nullptr;
}

} // extern "C"
