// Copies a one-stream clip packet by packet into a new file, letting a test change packets on
// the way: move them in time, cut their data short.
#ifndef ENGINE_DECODE_TESTS_TEST_REMUX_H
#define ENGINE_DECODE_TESTS_TEST_REMUX_H

#include <cstdint>
#include <functional>
#include <string>

struct AVPacket;

class TestRemux
{
public:
    // Called with each packet's decode-order index and the packet, in the source's time base,
    // before it is written.
    using Edit = std::function<void(int index, AVPacket* packet)>;

    // The container follows the target's extension. Empty on success, else what went wrong.
    static std::string copy(const std::string& source, const std::string& target, const Edit& edit);
    // The copy with the data of the index-th packet (decode order) cut to its first keepBytes:
    // its NAL length fields then promise more data than the packet holds.
    static std::string truncatePacket(const std::string& source, const std::string& target, int index,
                                      int keepBytes);
    // truncatePacket on the last packet (decode order) of the first group of pictures, which no
    // later picture refers to; its pts in *pts.
    static std::string truncateEndOfFirstGroup(const std::string& source, const std::string& target, int keepBytes,
                                               int64_t* pts);
};

#endif
