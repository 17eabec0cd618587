// Shared set-up of the producer tests: the engine as start-up leaves it (factory, GL provider,
// texture pool) and clips made for them.
#ifndef ENGINE_DECODE_TESTS_PRODUCERS_PRODUCER_TEST_ENVIRONMENT_H
#define ENGINE_DECODE_TESTS_PRODUCERS_PRODUCER_TEST_ENVIRONMENT_H

#include <cstdint>
#include <string>
#include <vector>

void clearProducerLog();
// Decode-layer log lines containing the fragment since the last clear.
int countProducerLog(const std::string& fragment);

// The engine's shared GL context, current on this thread for the scope.
class ProducerGLCurrent
{
public:
    ProducerGLCurrent();
    ~ProducerGLCurrent();
    bool ok() const { return current_; }

private:
    bool current_ = false;
};

// An MP4 box of that type around the payload.
std::vector<uint8_t> mp4Box(const char* type, const std::vector<uint8_t>& payload);
// Copies src to dst with a "udta" box of the given children added to the end of the movie box
// (which the generated clips write last) and trailer bytes appended behind it. Empty on
// success, else what went wrong.
std::string writeWithUserData(const std::string& src, const std::string& dst, const std::vector<uint8_t>& udtaChildren,
                              const std::vector<uint8_t>& trailer);

#endif
