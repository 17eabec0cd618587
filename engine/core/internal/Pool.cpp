#include "internal/Pool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>

namespace mlt::internal {

namespace {

struct BlockHeader
{
    Pool *pool;
    int32_t inUse;
};
static_assert(sizeof(BlockHeader) <= Pool::kHeaderSize, "the header must fit in front of the caller's bytes");

constexpr std::size_t kBlockAlignment = 16;

BlockHeader *headerOf(void *address)
{
    return reinterpret_cast<BlockHeader *>(static_cast<char *>(address) - Pool::kHeaderSize);
}

void *addressOf(BlockHeader *header)
{
    return reinterpret_cast<char *>(header) + Pool::kHeaderSize;
}

} // namespace

struct Pool::Impl
{
    mutable std::mutex lock;
    std::deque<BlockHeader *> freeStack;
    int32_t sizePower;
    int32_t count = 0;

    explicit Impl(int power) : sizePower(power) {}

    BlockHeader *newBlock()
    {
        const std::size_t bytes = (std::size_t(1) << sizePower) + kHeaderSize;
        void *memory = std::aligned_alloc(kBlockAlignment, bytes);
        if (!memory)
            return nullptr;
        ++count;
        return new (memory) BlockHeader{nullptr, 0};
    }
};

Pool::Pool(int sizePower) : d(std::make_unique<Impl>(sizePower)) {}

Pool::~Pool()
{
    purge();
}

void *Pool::acquire()
{
    BlockHeader *header = nullptr;
    {
        std::lock_guard guard(d->lock);
        if (!d->freeStack.empty()) {
            header = d->freeStack.back();
            d->freeStack.pop_back();
        } else {
            header = d->newBlock();
        }
        if (!header)
            return nullptr;
        header->pool = this;
        header->inUse = 1;
    }
    return addressOf(header);
}

void Pool::release(void *address)
{
    if (!address)
        return;
    BlockHeader *header = headerOf(address);
    std::lock_guard guard(d->lock);
    // A block released twice must not sit on the stack twice: it would be handed to two owners.
    if (std::find(d->freeStack.begin(), d->freeStack.end(), header) != d->freeStack.end())
        return;
    header->inUse = 0;
    d->freeStack.push_back(header);
}

void Pool::purge()
{
    std::lock_guard guard(d->lock);
    for (BlockHeader *header : d->freeStack)
        std::free(header);
    d->count -= static_cast<int32_t>(d->freeStack.size());
    d->freeStack.clear();
}

int Pool::getCount() const
{
    std::lock_guard guard(d->lock);
    return d->count;
}

int Pool::getSizePower() const
{
    return d->sizePower;
}

int Pool::getStackCount() const
{
    std::lock_guard guard(d->lock);
    return static_cast<int>(d->freeStack.size());
}

std::size_t Pool::usableSize() const
{
    return (std::size_t(1) << d->sizePower) - kHeaderSize;
}

Pool *Pool::ownerOf(void *address)
{
    return address ? headerOf(address)->pool : nullptr;
}

void Pool::freeUnowned(void *address)
{
    if (address)
        std::free(headerOf(address));
}

} // namespace mlt::internal
