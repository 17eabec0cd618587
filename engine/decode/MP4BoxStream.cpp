#include "MP4BoxStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Mlt {

int MP4BoxStream::ReadBigEndianBytes(int count, uint64_t* value)
{
    uint8_t bytes[8] = {};
    int read = OnRead(bytes, count);
    uint64_t result = 0;
    for (int i = 0; i < count; ++i)
        result = (result << 8) | bytes[i];
    *value = result;
    return read;
}

int MP4BoxStream::WriteBigEndianBytes(int count, uint64_t value)
{
    uint8_t bytes[8];
    for (int i = count - 1; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
    return OnWrite(bytes, count);
}

int MP4BoxStream::ReadUint8(uint8_t* value)
{
    uint64_t wide = 0;
    int read = ReadBigEndianBytes(1, &wide);
    *value = static_cast<uint8_t>(wide);
    return read;
}

int MP4BoxStream::ReadBigEndianUint16(uint16_t* value)
{
    uint64_t wide = 0;
    int read = ReadBigEndianBytes(2, &wide);
    *value = static_cast<uint16_t>(wide);
    return read;
}

int MP4BoxStream::ReadBigEndianUint32(uint32_t* value)
{
    uint64_t wide = 0;
    int read = ReadBigEndianBytes(4, &wide);
    *value = static_cast<uint32_t>(wide);
    return read;
}

int MP4BoxStream::ReadBigEndianUint64(uint64_t* value)
{
    return ReadBigEndianBytes(8, value);
}

int MP4BoxStream::ReadUint32(uint32_t* value)
{
    uint8_t bytes[4] = {};
    int read = OnRead(bytes, 4);
    std::memcpy(value, bytes, sizeof bytes);
    return read;
}

int MP4BoxStream::Write(uint8_t value)
{
    return OnWrite(&value, 1);
}

int MP4BoxStream::WriteBigEndian(uint16_t value)
{
    return WriteBigEndianBytes(2, value);
}

int MP4BoxStream::WriteBigEndian(uint32_t value)
{
    return WriteBigEndianBytes(4, value);
}

int MP4BoxStream::WriteBigEndian(uint64_t value)
{
    return WriteBigEndianBytes(8, value);
}

bool MP4BoxStream::ReadAll(uint8_t* buffer, int64_t count)
{
    while (count > 0) {
        int piece = static_cast<int>(std::min<int64_t>(count, INT_MAX));
        int read = OnRead(buffer, piece);
        if (read <= 0)
            return false;
        buffer += read;
        count -= read;
    }
    return count == 0;
}

bool MP4BoxStream::WriteAll(const uint8_t* data, int64_t count)
{
    while (count > 0) {
        int piece = static_cast<int>(std::min<int64_t>(count, INT_MAX));
        int written = OnWrite(data, piece);
        if (written <= 0)
            return false;
        data += written;
        count -= written;
    }
    return count == 0;
}

} // namespace Mlt
