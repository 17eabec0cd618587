#include "ProducerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

class ProducerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { startTestEngine(); }
    void TearDown() override { stopTestEngine(); }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new ProducerEnvironment);

uint32_t bigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

void putBigEndian32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (24 - 8 * i));
}

} // namespace

std::vector<uint8_t> mp4Box(const char* type, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> box(8);
    putBigEndian32(box.data(), uint32_t(payload.size() + 8));
    std::memcpy(box.data() + 4, type, 4);
    box.insert(box.end(), payload.begin(), payload.end());
    return box;
}

std::string writeWithUserData(const std::string& src, const std::string& dst, const std::vector<uint8_t>& udtaChildren,
                              const std::vector<uint8_t>& trailer)
{
    std::ifstream in(src, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t offset = 0;
    while (offset + 8 <= bytes.size()) {
        const uint32_t size = bigEndian32(&bytes[offset]);
        if (size < 8 || offset + size > bytes.size())
            return "unexpected box layout in " + src;
        if (std::memcmp(&bytes[offset + 4], "moov", 4) == 0) {
            if (offset + size != bytes.size())
                return "the movie box is not last in " + src;
            const std::vector<uint8_t> udta = mp4Box("udta", udtaChildren);
            bytes.insert(bytes.end(), udta.begin(), udta.end());
            putBigEndian32(&bytes[offset], uint32_t(size + udta.size()));
            bytes.insert(bytes.end(), trailer.begin(), trailer.end());
            std::ofstream out(dst, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            return out ? "" : "cannot write " + dst;
        }
        offset += size;
    }
    return "no movie box in " + src;
}
