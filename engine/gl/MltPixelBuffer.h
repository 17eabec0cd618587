/*
 * MltPixelBuffer.h -- the engine's CPU picture buffer.
 *
 * Every pooled GL texture is backed by one of these: the framebuffer that owns the texture owns
 * its pixel buffer and copies between the two on request (see MltFramebuffer). Code that needs
 * the pixels on the CPU (encoders, still writers, diagnostic drawing) locks the buffer, reads or
 * writes through baseAddress() row by row at bytesPerRow() and unlocks it again.
 *
 * One plane of interleaved samples. Formats are named by four-character codes, the first
 * character in the highest byte. Rows are padded to 64 bytes, so bytesPerRow() may exceed
 * width times the pixel size. A new buffer is zero-filled.
 */
#ifndef MLT_PIXEL_BUFFER_H
#define MLT_PIXEL_BUFFER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr uint32_t mltFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

enum MltPixelFormat : uint32_t
{
    kMltPixelFormat_32BGRA = mltFourCC('B', 'G', 'R', 'A'),          // bytes B, G, R, A
    kMltPixelFormat_64RGBAHalf = mltFourCC('R', 'G', 'h', 'A'),      // four half floats
    kMltPixelFormat_128RGBAFloat = mltFourCC('R', 'G', 'f', 'A'),    // four floats
    kMltPixelFormat_OneComponent8 = mltFourCC('L', '0', '0', '8'),   // one byte
    kMltPixelFormat_OneComponent16 = mltFourCC('L', '0', '1', '6'),  // one little-endian 16-bit
    kMltPixelFormat_TwoComponent8 = mltFourCC('2', 'C', '0', '8'),   // two bytes
    kMltPixelFormat_TwoComponent16 = mltFourCC('2', 'C', '1', '6'),  // two little-endian 16-bit
    kMltPixelFormat_64RGBALE = mltFourCC('l', '6', '4', 'r'),        // four little-endian 16-bit
    kMltPixelFormat_30RGBLEPacked = mltFourCC('l', '1', '0', 'r'),   // 2:10:10:10 little-endian
};

enum MltPixelBufferLockFlags : unsigned
{
    kMltPixelBufferLock_ReadOnly = 1
};

class MltPixelBuffer
{
public:
    // A zero-filled buffer; null for an unknown format, a size below 1 or too large a buffer.
    static std::shared_ptr<MltPixelBuffer> create(uint32_t format, int width, int height);
    // Bytes of one pixel of the format; 0 for an unknown format.
    static int bytesPerPixelOfFormat(uint32_t format);

    MltPixelBuffer(const MltPixelBuffer &) = delete;
    MltPixelBuffer &operator=(const MltPixelBuffer &) = delete;
    ~MltPixelBuffer();

    uint32_t pixelFormat() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    size_t dataSize() const { return bytesPerRow_ * size_t(height_); }

    // Locks nest; each lock needs its unlock. 0 on success; unlocking an unlocked buffer is -1.
    int lockBaseAddress(unsigned flags);
    int unlockBaseAddress(unsigned flags);
    // The first byte of the first row while the buffer is locked; null while it is not.
    uint8_t *baseAddress() const;

private:
    MltPixelBuffer(uint32_t format, int width, int height, size_t bytesPerRow, uint8_t *data);

    const uint32_t format_;
    const int width_;
    const int height_;
    const size_t bytesPerRow_;
    uint8_t *const data_;
    std::atomic<int> lockCount_{0};
};

#endif
