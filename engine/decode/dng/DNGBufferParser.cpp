#include "DNGBufferParser.h"

#include <bit>
#include <cstring>

namespace {

using Endian = DNGBufferParser::Endian;
using ReadError = DNGBufferParser::ReadError;

constexpr size_t kAttitudeSamples = 200;
constexpr size_t kAttitudeFloats = kAttitudeSamples * 4;

bool fits(size_t length, size_t position, size_t count)
{
    return position <= length && count <= length - position;
}

// The caller has checked that size bytes are there.
template <typename Unsigned>
Unsigned assemble(const uint8_t* bytes, Endian endian)
{
    Unsigned value = 0;
    for (size_t i = 0; i < sizeof(Unsigned); ++i)
    {
        const size_t index = endian == Endian::Big ? i : sizeof(Unsigned) - 1 - i;
        value = static_cast<Unsigned>((value << 8) | bytes[index]);
    }
    return value;
}

template <typename Unsigned, typename Result>
ReadError readNumber(const uint8_t* data, size_t length, size_t position, Endian endian, Result& value)
{
    static_assert(sizeof(Unsigned) == sizeof(Result));
    if (!fits(length, position, sizeof(Unsigned)))
        return ReadError::PastEnd;
    value = std::bit_cast<Result>(assemble<Unsigned>(data + position, endian));
    return ReadError::Ok;
}

// Field readers for a record whose full length was checked up front: each reads at
// base + offset and cannot fail.
class RecordReader
{
public:
    RecordReader(const uint8_t* data, size_t length, size_t base, Endian endian)
        : data_(data), length_(length), base_(base), endian_(endian)
    {
    }

    void bytes(size_t offset, uint8_t* destination, size_t count) const
    {
        DNGBufferParser::read_bytes(data_, length_, base_ + offset, count, destination);
    }
    void u8(size_t offset, uint8_t& value) const { DNGBufferParser::read_u8(data_, length_, base_ + offset, value); }
    void u16(size_t offset, uint16_t& value) const
    {
        DNGBufferParser::read_u16(data_, length_, base_ + offset, endian_, value);
    }
    void u32(size_t offset, uint32_t& value) const
    {
        DNGBufferParser::read_u32(data_, length_, base_ + offset, endian_, value);
    }
    void f64(size_t offset, double& value) const
    {
        DNGBufferParser::read_double(data_, length_, base_ + offset, endian_, value);
    }
    void f64s(size_t offset, double* values, size_t count) const
    {
        DNGBufferParser::read_double_array(data_, length_, base_ + offset, count, endian_, values);
    }
    void f32s(size_t offset, float* values, size_t count) const
    {
        DNGBufferParser::read_float_array(data_, length_, base_ + offset, count, endian_, values);
    }

private:
    const uint8_t* data_;
    size_t length_;
    size_t base_;
    Endian endian_;
};

} // namespace

ReadError DNGBufferParser::read_bytes(const uint8_t* data, size_t length, size_t position, size_t count,
                                      uint8_t* destination)
{
    if (!fits(length, position, count))
        return ReadError::PastEnd;
    if (count > 0)
        std::memcpy(destination, data + position, count);
    return ReadError::Ok;
}

ReadError DNGBufferParser::read_u8(const uint8_t* data, size_t length, size_t position, uint8_t& value)
{
    if (!fits(length, position, 1))
        return ReadError::PastEnd;
    value = data[position];
    return ReadError::Ok;
}

ReadError DNGBufferParser::read_u16(const uint8_t* data, size_t length, size_t position, Endian endian,
                                    uint16_t& value)
{
    return readNumber<uint16_t>(data, length, position, endian, value);
}

ReadError DNGBufferParser::read_i16(const uint8_t* data, size_t length, size_t position, Endian endian,
                                    int16_t& value)
{
    return readNumber<uint16_t>(data, length, position, endian, value);
}

ReadError DNGBufferParser::read_u32(const uint8_t* data, size_t length, size_t position, Endian endian,
                                    uint32_t& value)
{
    return readNumber<uint32_t>(data, length, position, endian, value);
}

ReadError DNGBufferParser::read_float(const uint8_t* data, size_t length, size_t position, Endian endian,
                                      float& value)
{
    return readNumber<uint32_t>(data, length, position, endian, value);
}

ReadError DNGBufferParser::read_double(const uint8_t* data, size_t length, size_t position, Endian endian,
                                       double& value)
{
    return readNumber<uint64_t>(data, length, position, endian, value);
}

ReadError DNGBufferParser::read_float_array(const uint8_t* data, size_t length, size_t position, size_t count,
                                            Endian endian, float* values)
{
    return read_array(data, length, position, count, endian, values);
}

ReadError DNGBufferParser::read_double_array(const uint8_t* data, size_t length, size_t position, size_t count,
                                             Endian endian, double* values)
{
    return read_array(data, length, position, count, endian, values);
}

ReadError DNGBufferParser::parse_fcali_pano_cali_info(const uint8_t* data, size_t length, size_t position,
                                                      Endian endian, fcali_pano_cali_info& record)
{
    if (!fits(length, position, kLensCalibrationSize))
        return ReadError::PastEnd;
    const RecordReader in(data, length, position, endian);
    in.bytes(0, record.bytes_0, sizeof record.bytes_0);
    in.bytes(16, record.bytes_16, sizeof record.bytes_16);
    in.bytes(32, record.bytes_32, sizeof record.bytes_32);
    in.f64(96, record.f64_96);
    in.f64(104, record.f64_104);
    in.f64(112, record.f64_112);
    in.f64(120, record.f64_120);
    in.f64(128, record.f64_128);
    in.f64s(136, record.f64x10_136, 10);
    in.u8(216, record.u8_216);
    in.f64s(224, record.f64x2_224, 2);
    in.u8(240, record.u8_240);
    in.u16(242, record.u16_242);
    in.u16(244, record.u16_244);
    in.u16(246, record.u16_246);
    in.u32(248, record.word_248);
    in.f64(256, record.f64_256);
    in.f64(264, record.f64_264);
    in.f64(272, record.f64_272);
    in.f64(280, record.f64_280);
    in.f64(288, record.f64_288);
    in.f64s(296, record.f64x4_296, 4);
    in.f64s(328, record.f64x4_328, 4);
    in.f64s(360, record.f64x14_360, 14);
    in.f64s(472, record.f64x14_472, 14);
    in.u8(584, record.u8_584);
    in.u8(585, record.u8_585);
    in.f64(592, record.f64_592);
    return ReadError::Ok;
}

ReadError DNGBufferParser::parse_pano_cali_info(const uint8_t* data, size_t length, Endian endian,
                                                pano_cali_info& record)
{
    if (length < kLensCalibrationSize)
        return ReadError::PastEnd;
    parse_fcali_pano_cali_info(data, length, 0, endian, record.lenses[0]);
    // A payload with one lens only is accepted: the second record keeps what it held.
    parse_fcali_pano_cali_info(data, length, kLensCalibrationSize, endian, record.lenses[1]);
    return ReadError::Ok;
}

ReadError DNGBufferParser::parse_device_attitude(const uint8_t* data, size_t length, Endian endian,
                                                 device_attitude& record)
{
    if (length < kDeviceAttitudeSize)
        return ReadError::PastEnd;
    const RecordReader in(data, length, 0, endian);
    in.u32(0, record.u32_0);
    in.u32(4, record.u32_4);
    in.u32(8, record.u32_8);
    float samples[kAttitudeFloats];
    in.f32s(12, samples, kAttitudeFloats);
    for (size_t i = 0; i < kAttitudeSamples; ++i)
        std::memcpy(record.samples[i], samples + i * 4, sizeof record.samples[i]);
    in.u32(3212, record.u32_3212);
    return ReadError::Ok;
}
