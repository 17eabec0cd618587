// The engine's CPU picture buffer; see MltPixelBuffer.h.

#include "MltPixelBuffer.h"

#include <new>

namespace {

constexpr size_t kRowAlignment = 64;
// Larger than any GL implementation's texture limit; keeps every size computation in range.
constexpr int kMaximumSide = 65536;

} // namespace

int MltPixelBuffer::bytesPerPixelOfFormat(uint32_t format)
{
    switch (format) {
    case kMltPixelFormat_32BGRA:
    case kMltPixelFormat_30RGBLEPacked:
        return 4;
    case kMltPixelFormat_64RGBAHalf:
    case kMltPixelFormat_64RGBALE:
        return 8;
    case kMltPixelFormat_128RGBAFloat:
        return 16;
    case kMltPixelFormat_OneComponent8:
        return 1;
    case kMltPixelFormat_OneComponent16:
    case kMltPixelFormat_TwoComponent8:
        return 2;
    case kMltPixelFormat_TwoComponent16:
        return 4;
    default:
        return 0;
    }
}

std::shared_ptr<MltPixelBuffer> MltPixelBuffer::create(uint32_t format, int width, int height)
{
    const int pixelSize = bytesPerPixelOfFormat(format);
    if (pixelSize == 0 || width < 1 || height < 1 || width > kMaximumSide || height > kMaximumSide)
        return nullptr;
    const size_t packedRow = size_t(width) * size_t(pixelSize);
    const size_t bytesPerRow = (packedRow + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    uint8_t *data = new (std::nothrow) uint8_t[bytesPerRow * size_t(height)]();
    if (!data)
        return nullptr;
    return std::shared_ptr<MltPixelBuffer>(new MltPixelBuffer(format, width, height, bytesPerRow, data));
}

MltPixelBuffer::MltPixelBuffer(uint32_t format, int width, int height, size_t bytesPerRow, uint8_t *data)
    : format_(format), width_(width), height_(height), bytesPerRow_(bytesPerRow), data_(data)
{
}

MltPixelBuffer::~MltPixelBuffer()
{
    delete[] data_;
}

int MltPixelBuffer::lockBaseAddress(unsigned flags)
{
    lockCount_.fetch_add(1);
    return 0;
}

int MltPixelBuffer::unlockBaseAddress(unsigned flags)
{
    int count = lockCount_.load();
    do {
        if (count <= 0)
            return -1;
    } while (!lockCount_.compare_exchange_weak(count, count - 1));
    return 0;
}

uint8_t *MltPixelBuffer::baseAddress() const
{
    return lockCount_.load() > 0 ? data_ : nullptr;
}
