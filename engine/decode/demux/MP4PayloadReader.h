// Bounds-checked big-endian reads over the payload of one MP4 box. A read past the end
// fails (returns false) and marks the reader failed; nothing beyond the payload is touched.
#ifndef ENGINE_DECODE_DEMUX_MP4_PAYLOAD_READER_H
#define ENGINE_DECODE_DEMUX_MP4_PAYLOAD_READER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvo {

class MP4PayloadReader
{
public:
    MP4PayloadReader(const uint8_t* data, size_t size);
    explicit MP4PayloadReader(const std::vector<uint8_t>& payload);

    bool u8(uint8_t& value);
    bool u16(uint16_t& value);
    bool u24(uint32_t& value);
    bool u32(uint32_t& value);
    bool u64(uint64_t& value);
    bool skip(size_t count);
    // Reads the full-box version and flags.
    bool versionAndFlags(uint8_t& version, uint32_t& flags);
    // Reads the version and flags, passes the creation and modification times (64-bit in
    // version 1) and reads the 32-bit field after them: the time scale of "mvhd" and "mdhd",
    // the track ID of "tkhd".
    bool u32AfterTimes(uint32_t& value);

    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }
    const uint8_t* current() const { return data_ + pos_; }
    bool failed() const { return failed_; }
    // Whether count entries of entrySize bytes fit in what is left.
    bool fits(uint64_t count, size_t entrySize) const;

private:
    bool readBE(int bytes, uint64_t& value);
    template <typename T>
    bool readNarrow(int bytes, T& value)
    {
        uint64_t wide = 0;
        const bool ok = readBE(bytes, wide);
        value = T(wide);
        return ok;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace tarvo

#endif
