// Reads a byte array most significant bit first, as H.264/H.265 parameter sets are coded.
// Reading never fails: bits past the end read as 0 and leave the position where it is.
#ifndef ENGINE_DECODE_DEMUX_BIT_READER_H
#define ENGINE_DECODE_DEMUX_BIT_READER_H

#include <cstddef>
#include <cstdint>

namespace tarvo {

class BitReader
{
public:
    BitReader(const uint8_t* data, size_t length);

    // The next n bits (n <= 32; more are capped at 32) as an unsigned value; n <= 0 gives 0.
    uint32_t ReadBits(int n);
    bool ReadFlag() { return ReadBits(1) != 0; }
    void SkipBits(int n);
    // Exp-Golomb ue(v): at most 32 leading zero bits are counted; after 32 the result is
    // the following 32 bits alone.
    uint32_t ReadUE();
    // Exp-Golomb se(v): odd codes k give (k + 1) / 2, even codes -k / 2.
    int32_t ReadSE();
    // Moves to the start of that byte (clamped to the end).
    void SeekToByte(size_t byte);
    bool AtEnd() const { return bytePos_ >= length_; }

private:
    const uint8_t* data_;
    size_t length_;
    size_t bytePos_ = 0;
    int bitPos_ = 0;
};

} // namespace tarvo

#endif
