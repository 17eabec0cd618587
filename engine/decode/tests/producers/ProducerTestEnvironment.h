// Shared set-up of the producer tests: the engine as start-up leaves it (factory, GL provider,
// texture pool) and clips made for them.
#ifndef ENGINE_DECODE_TESTS_PRODUCERS_PRODUCER_TEST_ENVIRONMENT_H
#define ENGINE_DECODE_TESTS_PRODUCERS_PRODUCER_TEST_ENVIRONMENT_H

#include "TestEngine.h"

#include <cstdint>
#include <string>
#include <vector>

// An MP4 box of that type around the payload.
std::vector<uint8_t> mp4Box(const char* type, const std::vector<uint8_t>& payload);
// Copies src to dst with a "udta" box of the given children added to the end of the movie box
// (which the generated clips write last) and trailer bytes appended behind it. Empty on
// success, else what went wrong.
std::string writeWithUserData(const std::string& src, const std::string& dst, const std::vector<uint8_t>& udtaChildren,
                              const std::vector<uint8_t>& trailer);

#endif
