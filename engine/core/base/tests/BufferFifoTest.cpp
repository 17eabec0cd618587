#include "base/BufferFifo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using tarvo::BufferFifo;

std::vector<uint8_t> Sequence(size_t size, uint8_t first)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(BufferFifo, ReadsInWriteOrderAndStopsAtWhatIsStored)
{
    BufferFifo fifo;
    const std::vector<uint8_t> written = Sequence(10, 0);
    EXPECT_EQ(10u, fifo.write(written.data(), written.size()));

    std::vector<uint8_t> out(100, 0xEE);
    EXPECT_EQ(4u, fifo.read(out.data(), 4));
    EXPECT_EQ(Sequence(4, 0), std::vector<uint8_t>(out.begin(), out.begin() + 4));
    EXPECT_EQ(6u, fifo.size());

    EXPECT_EQ(6u, fifo.read(out.data(), out.size()));
    EXPECT_EQ(Sequence(6, 4), std::vector<uint8_t>(out.begin(), out.begin() + 6));
    EXPECT_EQ(0xEE, out[6]);
    EXPECT_TRUE(fifo.empty());
    EXPECT_EQ(0u, fifo.read(out.data(), out.size()));
}

TEST(BufferFifo, InvalidArgumentsChangeNothing)
{
    BufferFifo fifo;
    const std::vector<uint8_t> written = Sequence(6, 1);
    EXPECT_EQ(0u, fifo.write(nullptr, 5));
    EXPECT_EQ(0u, fifo.write(written.data(), 0));
    EXPECT_TRUE(fifo.empty());

    fifo.write(written.data(), written.size());
    EXPECT_EQ(0u, fifo.read(nullptr, 3));
    uint8_t byte = 0;
    EXPECT_EQ(0u, fifo.read(&byte, 0));
    EXPECT_EQ(6u, fifo.size());
}

TEST(BufferFifo, SkipAndClear)
{
    BufferFifo fifo;
    const std::vector<uint8_t> written = Sequence(6, 0);
    fifo.write(written.data(), written.size());
    EXPECT_EQ(2u, fifo.skip(2));
    uint8_t byte = 0;
    EXPECT_EQ(1u, fifo.read(&byte, 1));
    EXPECT_EQ(2, byte);
    EXPECT_EQ(3u, fifo.skip(1000));
    EXPECT_TRUE(fifo.empty());
    EXPECT_EQ(0u, fifo.skip(1));

    fifo.write(written.data(), written.size());
    fifo.clear();
    EXPECT_EQ(0u, fifo.size());
}

TEST(BufferFifo, ManyChunksAcrossBlockBoundariesStayInOrder)
{
    // Odd chunk sizes so that writes, reads and skips keep crossing the deque's blocks.
    BufferFifo fifo;
    std::vector<uint8_t> expected;
    std::vector<uint8_t> received;
    uint8_t next = 0;
    size_t expected_read = 0;
    for (int round = 0; round < 60; ++round) {
        const size_t chunk = 997 + size_t(round) * 613 % 5003;
        const std::vector<uint8_t> bytes = Sequence(chunk, next);
        next = uint8_t(next + chunk);
        ASSERT_EQ(chunk, fifo.write(bytes.data(), bytes.size()));
        expected.insert(expected.end(), bytes.begin(), bytes.end());

        std::vector<uint8_t> out(chunk * 2 / 3 + 1);
        const size_t got = fifo.read(out.data(), out.size());
        ASSERT_EQ(out.size(), got);
        received.insert(received.end(), out.begin(), out.end());
        expected_read += got;
        if (round % 7 == 0) {
            const size_t skipped = fifo.skip(131);
            // Skipped bytes are dropped from the expectation as well.
            expected.erase(expected.begin() + long(expected_read), expected.begin() + long(expected_read + skipped));
        }
    }
    std::vector<uint8_t> rest(fifo.size());
    EXPECT_EQ(rest.size(), fifo.read(rest.data(), rest.size()));
    received.insert(received.end(), rest.begin(), rest.end());
    EXPECT_TRUE(fifo.empty());
    EXPECT_EQ(expected, received);
}

} // namespace
