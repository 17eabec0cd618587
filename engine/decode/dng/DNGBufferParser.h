// Reads the binary payloads of the 360 camera's calibration (maker-note tag 4109) and attitude
// (tag 4110) tags into their records, and the bounds-checked primitive reads they are built on.
//
// Every read is checked against the payload length before a byte is touched; on failure the
// destination is left as it was. Multi-byte numbers follow the byte order the caller names
// (the file's own), byte blocks are copied unchanged. Nothing is allocated.
#ifndef ENGINE_DECODE_DNG_DNG_BUFFER_PARSER_H
#define ENGINE_DECODE_DNG_DNG_BUFFER_PARSER_H

#include "DNGCalibrationRecords.h"

#include <cstddef>
#include <cstdint>

class DNGBufferParser
{
public:
    enum class Endian : int
    {
        Big = 0,    // most significant byte first
        Little = 1, // least significant byte first
    };

    enum class ReadError : int
    {
        Ok = 0,
        PastEnd = 1, // the read would pass the end of the payload
    };

    static constexpr size_t kLensCalibrationSize = sizeof(fcali_pano_cali_info);
    static constexpr size_t kPanoCalibrationSize = sizeof(pano_cali_info);
    static constexpr size_t kDeviceAttitudeSize = sizeof(device_attitude);

    static ReadError read_bytes(const uint8_t* data, size_t length, size_t position, size_t count,
                                uint8_t* destination);
    static ReadError read_u8(const uint8_t* data, size_t length, size_t position, uint8_t& value);
    static ReadError read_u16(const uint8_t* data, size_t length, size_t position, Endian endian, uint16_t& value);
    static ReadError read_i16(const uint8_t* data, size_t length, size_t position, Endian endian, int16_t& value);
    static ReadError read_u32(const uint8_t* data, size_t length, size_t position, Endian endian, uint32_t& value);
    static ReadError read_float(const uint8_t* data, size_t length, size_t position, Endian endian, float& value);
    static ReadError read_double(const uint8_t* data, size_t length, size_t position, Endian endian, double& value);

    // Reads count consecutive elements while a whole element fits. Ok when all were read (also
    // for count 0); PastEnd when it stopped early, with the elements already read in place.
    template <typename T>
    static ReadError read_array(const uint8_t* data, size_t length, size_t position, size_t count, Endian endian,
                                T* values)
    {
        // Counting whole elements up front keeps position + i * sizeof(T) from wrapping.
        const size_t whole = position <= length ? (length - position) / sizeof(T) : 0;
        for (size_t i = 0; i < count; ++i)
        {
            if (i >= whole)
                return ReadError::PastEnd;
            read_value(data, length, position + i * sizeof(T), endian, values[i]);
        }
        return ReadError::Ok;
    }

    static ReadError read_float_array(const uint8_t* data, size_t length, size_t position, size_t count,
                                      Endian endian, float* values);
    static ReadError read_double_array(const uint8_t* data, size_t length, size_t position, size_t count,
                                       Endian endian, double* values);

    // PastEnd, with the record untouched, when fewer than 600 bytes remain at position.
    static ReadError parse_fcali_pano_cali_info(const uint8_t* data, size_t length, size_t position, Endian endian,
                                                fcali_pano_cali_info& record);
    // PastEnd below 600 bytes. From 600 bytes on the first lens is filled; the second only
    // when the payload holds 1200 bytes, else it keeps what it held.
    static ReadError parse_pano_cali_info(const uint8_t* data, size_t length, Endian endian, pano_cali_info& record);
    // PastEnd, with the record untouched, below 3216 bytes.
    static ReadError parse_device_attitude(const uint8_t* data, size_t length, Endian endian,
                                           device_attitude& record);

private:
    static ReadError read_value(const uint8_t* data, size_t length, size_t position, Endian endian, float& value)
    {
        return read_float(data, length, position, endian, value);
    }
    static ReadError read_value(const uint8_t* data, size_t length, size_t position, Endian endian, double& value)
    {
        return read_double(data, length, position, endian, value);
    }
    static ReadError read_value(const uint8_t* data, size_t length, size_t position, Endian endian, uint16_t& value)
    {
        return read_u16(data, length, position, endian, value);
    }
    static ReadError read_value(const uint8_t* data, size_t length, size_t position, Endian endian, uint32_t& value)
    {
        return read_u32(data, length, position, endian, value);
    }
};

#endif
