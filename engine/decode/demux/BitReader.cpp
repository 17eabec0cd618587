#include "BitReader.h"

namespace tarvo {

BitReader::BitReader(const uint8_t* data, size_t length)
    : data_(data)
    , length_(data ? length : 0)
{
}

uint32_t BitReader::ReadBits(int n)
{
    if (n <= 0)
        return 0;
    if (n > 32)
        n = 32;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t bit = 0;
        if (bytePos_ < length_) {
            bit = (data_[bytePos_] >> (7 - bitPos_)) & 1u;
            if (++bitPos_ == 8) {
                bitPos_ = 0;
                ++bytePos_;
            }
        }
        value = (value << 1) | bit;
    }
    return value;
}

void BitReader::SkipBits(int n)
{
    while (n > 0) {
        const int step = n > 32 ? 32 : n;
        ReadBits(step);
        n -= step;
    }
}

uint32_t BitReader::ReadUE()
{
    int leadingZeros = 0;
    while (leadingZeros < 32 && ReadBits(1) == 0)
        ++leadingZeros;
    if (leadingZeros >= 32)
        return ReadBits(32);
    return ReadBits(leadingZeros) + ((uint32_t(1) << leadingZeros) - 1);
}

int32_t BitReader::ReadSE()
{
    const uint32_t code = ReadUE();
    if (code & 1u)
        return int32_t((uint64_t(code) + 1) / 2);
    return -int32_t(code / 2);
}

void BitReader::SeekToByte(size_t byte)
{
    bytePos_ = byte < length_ ? byte : length_;
    bitPos_ = 0;
}

} // namespace tarvo
