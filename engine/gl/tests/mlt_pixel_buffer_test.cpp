// The CPU buffers behind pooled textures and the table that pairs them with GL formats.

#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "lumo_gl.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MltPixelBufferTest, RowsArePaddedTo64BytesAndStartZeroed)
{
    const struct
    {
        uint32_t format;
        int pixelSize;
    } formats[] = {{kMltPixelFormat_32BGRA, 4},     {kMltPixelFormat_64RGBAHalf, 8},
                   {kMltPixelFormat_128RGBAFloat, 16}, {kMltPixelFormat_OneComponent8, 1},
                   {kMltPixelFormat_64RGBALE, 8},   {kMltPixelFormat_30RGBLEPacked, 4},
                   {kMltPixelFormat_OneComponent16, 2}, {kMltPixelFormat_TwoComponent8, 2},
                   {kMltPixelFormat_TwoComponent16, 4}};
    for (const auto &f : formats) {
        for (int width : {1, 16, 17, 1000}) {
            auto buffer = MltPixelBuffer::create(f.format, width, 3);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->pixelFormat(), f.format);
            EXPECT_EQ(buffer->bytesPerRow() % 64, 0u);
            EXPECT_GE(buffer->bytesPerRow(), size_t(width) * size_t(f.pixelSize));
            EXPECT_LT(buffer->bytesPerRow(), size_t(width) * size_t(f.pixelSize) + 64);
            EXPECT_EQ(buffer->dataSize(), buffer->bytesPerRow() * 3);
            buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
            const uint8_t *bytes = buffer->baseAddress();
            size_t nonZero = 0;
            for (size_t i = 0; i < buffer->dataSize(); ++i)
                nonZero += bytes[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
        }
    }
}

TEST(MltPixelBufferTest, ImpossibleBuffersAreRefused)
{
    EXPECT_EQ(MltPixelBuffer::create(0x12345678, 4, 4), nullptr);
    EXPECT_EQ(MltPixelBuffer::create(kMltPixelFormat_32BGRA, 0, 4), nullptr);
    EXPECT_EQ(MltPixelBuffer::create(kMltPixelFormat_32BGRA, 4, -1), nullptr);
    EXPECT_EQ(MltPixelBuffer::create(kMltPixelFormat_128RGBAFloat, INT_MAX, INT_MAX), nullptr);
}

TEST(MltPixelBufferTest, TheBaseAddressIsReachableOnlyWhileLockedAndLocksNest)
{
    auto buffer = MltPixelBuffer::create(kMltPixelFormat_32BGRA, 2, 2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->baseAddress(), nullptr);
    EXPECT_EQ(buffer->unlockBaseAddress(0), -1);

    EXPECT_EQ(buffer->lockBaseAddress(0), 0);
    EXPECT_EQ(buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly), 0);
    EXPECT_NE(buffer->baseAddress(), nullptr);
    EXPECT_EQ(buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly), 0);
    EXPECT_NE(buffer->baseAddress(), nullptr);
    EXPECT_EQ(buffer->unlockBaseAddress(0), 0);
    EXPECT_EQ(buffer->baseAddress(), nullptr);
    EXPECT_EQ(buffer->unlockBaseAddress(0), -1);
}

TEST(InteropFormatTableTest, TheFirstMatchingRowWins)
{
    const MltInteropFormatInfo *bgra = textureFormatInfoFromPixelbufferFormat(kMltPixelFormat_32BGRA);
    ASSERT_NE(bgra, nullptr);
    EXPECT_EQ(bgra->glInternalFormat, uint32_t(GL_RGBA)); // not the sRGB row
    EXPECT_EQ(bgra->glFormat, uint32_t(GL_BGRA));

    const MltInteropFormatInfo *rgba = textureFormatInfoFromOpenGLFormat(GL_RGBA);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->pixelFormat, uint32_t(kMltPixelFormat_32BGRA)); // not the half-float row
    EXPECT_EQ(rgba->glType, uint32_t(GL_UNSIGNED_INT_8_8_8_8_REV));

    const MltInteropFormatInfo *half = textureFormatInfoFromOpenGLFormat(GL_RGBA16F);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->pixelFormat, uint32_t(kMltPixelFormat_64RGBAHalf));
    EXPECT_EQ(textureFormatInfoFromOpenGLFormat(GL_SRGB8_ALPHA8)->pixelFormat, uint32_t(kMltPixelFormat_32BGRA));

    EXPECT_EQ(textureFormatInfoFromOpenGLFormat(GL_RGB8), nullptr);
    EXPECT_EQ(textureFormatInfoFromPixelbufferFormat(0), nullptr);
}

} // namespace
