// The byte ring buffer: partial puts and gets, wrapping at the buffer's end and of the
// counters, and the null cases.
#include "mlt_fifo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

std::vector<uint8_t> bytes(uint8_t first, size_t count)
{
    std::vector<uint8_t> data(count);
    std::iota(data.begin(), data.end(), first);
    return data;
}

TEST(Fifo, SizesMustBePowersOfTwo)
{
    for (uint32_t size : {0u, 3u, 12u, 1000u, 0x80000001u}) {
        mlt_fifo fifo = mlt_fifo_new(size);
        EXPECT_EQ(fifo, nullptr) << size;
        mlt_fifo_close(fifo);
    }
    for (uint32_t size : {1u, 16u, 4096u}) {
        mlt_fifo fifo = mlt_fifo_new(size);
        ASSERT_NE(fifo, nullptr) << size;
        EXPECT_EQ(fifo->size, size);
        EXPECT_EQ(mlt_fifo_len(fifo), 0u);
        mlt_fifo_close(fifo);
    }
}

// Each step puts then gets; the bytes come out in the order they went in.
TEST(Fifo, PutsAndGetsAcrossTheEnd)
{
    const struct
    {
        uint32_t in;  // the counters before the steps
        uint32_t put; // asked to put
        uint32_t get; // asked to get
        uint32_t putCopied;
        uint32_t getCopied;
    } cases[] = {
        {0, 10, 4, 10, 4},                   // plain
        {12, 10, 10, 10, 10},                // wraps at the buffer's end
        {14, 20, 20, 16, 16},                // more than fits, more than waits
        {0xFFFFFFFAu, 12, 12, 12, 12},       // the counters wrap around 2^32
        {0xFFFFFFF0u, 16, 16, 16, 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        mlt_fifo fifo = mlt_fifo_new(16);
        ASSERT_NE(fifo, nullptr);
        fifo->in = fifo->out = c.in;
        const std::vector<uint8_t> data = bytes(1, c.put);
        EXPECT_EQ(mlt_fifo_put(fifo, data.data(), c.put), c.putCopied);
        EXPECT_EQ(mlt_fifo_len(fifo), c.putCopied);
        std::vector<uint8_t> out(c.get, 0);
        EXPECT_EQ(mlt_fifo_get(fifo, out.data(), c.get), c.getCopied);
        out.resize(c.getCopied);
        EXPECT_EQ(out, bytes(1, c.getCopied));
        EXPECT_EQ(mlt_fifo_len(fifo), c.putCopied - c.getCopied);
        mlt_fifo_close(fifo);
    }
}

TEST(Fifo, FullFifoTakesOnlyWhatFits)
{
    mlt_fifo fifo = mlt_fifo_new(16);
    ASSERT_NE(fifo, nullptr);
    const std::vector<uint8_t> first = bytes(1, 12);
    const std::vector<uint8_t> second = bytes(13, 10);
    ASSERT_EQ(mlt_fifo_put(fifo, first.data(), 12), 12u);
    EXPECT_EQ(mlt_fifo_put(fifo, second.data(), 10), 4u);
    EXPECT_EQ(mlt_fifo_put(fifo, second.data(), 10), 0u);
    std::vector<uint8_t> out(16);
    EXPECT_EQ(mlt_fifo_get(fifo, out.data(), 16), 16u);
    EXPECT_EQ(out, bytes(1, 16));
    EXPECT_EQ(mlt_fifo_get(fifo, out.data(), 16), 0u);
    mlt_fifo_close(fifo);
}

TEST(Fifo, ResetEmptiesIt)
{
    mlt_fifo fifo = mlt_fifo_new(8);
    ASSERT_NE(fifo, nullptr);
    const std::vector<uint8_t> data = bytes(1, 5);
    mlt_fifo_put(fifo, data.data(), 5);
    mlt_fifo_reset(fifo);
    EXPECT_EQ(mlt_fifo_len(fifo), 0u);
    EXPECT_EQ(fifo->in, 0u);
    EXPECT_EQ(fifo->out, 0u);
    EXPECT_EQ(mlt_fifo_put(fifo, data.data(), 5), 5u);
    mlt_fifo_close(fifo);
}

TEST(Fifo, NullFifoOrDataDoesNothing)
{
    uint8_t buffer[4] = {};
    EXPECT_EQ(mlt_fifo_put(nullptr, buffer, 4), 0u);
    EXPECT_EQ(mlt_fifo_get(nullptr, buffer, 4), 0u);
    EXPECT_EQ(mlt_fifo_len(nullptr), 0u);
    mlt_fifo_reset(nullptr);
    mlt_fifo_close(nullptr);

    mlt_fifo fifo = mlt_fifo_new(4);
    ASSERT_NE(fifo, nullptr);
    EXPECT_EQ(mlt_fifo_put(fifo, nullptr, 4), 0u);
    EXPECT_EQ(mlt_fifo_len(fifo), 0u);
    mlt_fifo_put(fifo, buffer, 4);
    EXPECT_EQ(mlt_fifo_get(fifo, nullptr, 4), 0u);
    EXPECT_EQ(mlt_fifo_len(fifo), 4u);
    mlt_fifo_close(fifo);
}

} // namespace
