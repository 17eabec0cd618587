/*
 * Pool.h -- one size class of the engine's memory pool.
 *
 * Blocks are 16-byte-aligned system allocations of 2^p + 16 bytes whose first 16 bytes name
 * the owning pool; callers see the address after that header and may use 2^p - 16 bytes.
 * Released blocks wait on a free stack and are reused last-in first-out.
 */
#ifndef MLT_INTERNAL_POOL_H
#define MLT_INTERNAL_POOL_H

#include <cstddef>
#include <memory>

namespace mlt::internal {

class Pool
{
public:
    /* Bytes in front of every caller address. */
    static constexpr std::size_t kHeaderSize = 16;

    explicit Pool(int sizePower);
    ~Pool(); // purges
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    /* A block from the free stack or a new one; returns the caller address, null when out
     * of memory. */
    void *acquire();
    /* Puts the block at a caller address on the free stack (ignored when already there). */
    void release(void *address);
    /* Gives every block on the free stack back to the system. */
    void purge();

    int getCount() const;      // blocks made and not given back
    int getSizePower() const;
    int getStackCount() const; // blocks on the free stack
    /* Bytes a caller may use in a block of this pool. */
    std::size_t usableSize() const;

    /* The pool named by the header in front of a caller address (null when none). */
    static Pool *ownerOf(void *address);
    /* Gives a block whose header names no pool back to the system. */
    static void freeUnowned(void *address);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace mlt::internal

#endif
