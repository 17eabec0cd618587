// A byte stream that MP4 boxes (and the JPEG XMP writer) are read from and written to.
// Numbers in these files are big-endian; the typed helpers convert.
#ifndef ENGINE_DECODE_MP4_BOX_STREAM_H
#define ENGINE_DECODE_MP4_BOX_STREAM_H

#include <cstdint>

namespace Mlt {

class MP4BoxStream
{
public:
    virtual ~MP4BoxStream() = default;

    // -1 when the stream cannot tell.
    virtual int64_t GetSize() = 0;
    // The number of bytes transferred, -1 on failure.
    virtual int OnRead(uint8_t* buffer, int count) = 0;
    virtual int OnWrite(const uint8_t* data, int count) = 0;
    virtual int64_t OnTell() = 0;
    // offset counts from the start of the stream; 0 on success.
    virtual int OnSeek(int64_t offset) = 0;

    // Each returns the count OnRead reported; bytes that were not read count as 0 in *value.
    int ReadUint8(uint8_t* value);
    int ReadBigEndianUint16(uint16_t* value);
    int ReadBigEndianUint32(uint32_t* value);
    int ReadBigEndianUint64(uint64_t* value);
    // Four bytes in file order, as a four-character code is kept.
    int ReadUint32(uint32_t* value);

    // Each returns the count OnWrite reported.
    int Write(uint8_t value);
    int WriteBigEndian(uint16_t value);
    int WriteBigEndian(uint32_t value);
    int WriteBigEndian(uint64_t value);

    // Transfer count bytes, in as many calls as needed; true when all of them went through.
    bool ReadAll(uint8_t* buffer, int64_t count);
    bool WriteAll(const uint8_t* data, int64_t count);

private:
    int ReadBigEndianBytes(int count, uint64_t* value);
    int WriteBigEndianBytes(int count, uint64_t value);
};

} // namespace Mlt

#endif
