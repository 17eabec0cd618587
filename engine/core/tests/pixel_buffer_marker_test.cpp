// Diagnostic text drawn into pixel buffers.

#include "MltPixelBufferMarker.h"
#include "gl/MltPixelBuffer.h"
#include "../base/tests/tarvo_log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>

// Fontconfig 2.14 loses a few bytes once, while it parses the system's configuration on first
// use, and x265 3.5 a block on every encoder it opens (the HEVC check of the machine queries);
// the leak checker of this test program is told to ignore what those libraries allocate.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libx265.so\n";
}

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 1600;

struct Extent
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int pixels = 0;
    bool coloursMatch = true;
};

enum class Colour
{
    Red,
    White
};

bool hasColour(const uint8_t *pixel, Colour colour)
{
    const uint8_t b = pixel[0], g = pixel[1], r = pixel[2], a = pixel[3];
    if (colour == Colour::Red)
        return b == 0 && g == 0 && r == a;
    return b == g && g == r && r == a;
}

Extent drawnExtent(MltPixelBuffer &buffer, Colour colour)
{
    Extent extent;
    buffer.lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    for (int y = 0; y < buffer.height(); ++y) {
        const uint8_t *row = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow();
        for (int x = 0; x < buffer.width(); ++x) {
            const uint8_t *pixel = row + size_t(x) * 4;
            if (pixel[3] == 0)
                continue;
            ++extent.pixels;
            extent.coloursMatch = extent.coloursMatch && hasColour(pixel, colour);
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x);
            extent.top = std::min(extent.top, y);
            extent.bottom = std::max(extent.bottom, y);
        }
    }
    buffer.unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return extent;
}

struct MarkerCase
{
    const char *name;
    std::function<void(MltPixelBuffer *, const char *)> draw;
    Colour colour;
    // Where the text may land, in rows from the top; a few pixels of slack for glyph bearings.
    int left, top, right, bottom;
    int minimumHeight; // two wrapped lines are taller than one
    bool logsFailure;
};

const char kLongText[] = "alpha beta gamma delta epsilon zeta eta theta iota kappa";

const MarkerCase kCases[] = {
    // Box at (250, 800) of 850 x 600 in bottom-up units: rows 200 to 800.
    {"AddMarker", [](MltPixelBuffer *b, const char *t) { MLTPixelBufferAddMarker(b, t); }, Colour::Red, 245, 200,
     kWidth - 1, 800, 40, true},
    // Box at (100, 100) of 600 x 300: rows 1200 to 1500, the text wraps.
    {"AddMarkerWithFontSizeAndRect",
     [](MltPixelBuffer *b, const char *t) {
         MLTPixelBufferAddMarkerWithFontSizeAndRect(b, t, 40, mlt_rect{100, 100, 600, 300, 1});
     },
     Colour::Red, 95, 1200, 705, 1500, 60, true},
    // Baseline from (50, height - 100): row 100.
    {"AddMarker_vvv", [](MltPixelBuffer *b, const char *t) { MLTPixelBufferAddMarker_vvv(b, t); }, Colour::White, 45,
     40, kWidth - 1, 120, 25, true},
    {"AddMarker_v1", [](MltPixelBuffer *b, const char *t) { MLTPixelBufferAddMarker_v1(b, t); }, Colour::White, 45, 40,
     kWidth - 1, 120, 25, false},
};

TEST(PixelBufferMarker, DrawsTheTextInItsColourAndPlace)
{
    for (const MarkerCase &entry : kCases) {
        SCOPED_TRACE(entry.name);
        std::shared_ptr<MltPixelBuffer> buffer = MltPixelBuffer::create(kMltPixelFormat_32BGRA, kWidth, kHeight);
        ASSERT_TRUE(buffer);
        entry.draw(buffer.get(), kLongText);
        const Extent extent = drawnExtent(*buffer, entry.colour);
        ASSERT_GT(extent.pixels, 200);
        EXPECT_TRUE(extent.coloursMatch);
        EXPECT_GE(extent.left, entry.left);
        EXPECT_GE(extent.top, entry.top);
        EXPECT_LE(extent.right, entry.right);
        EXPECT_LE(extent.bottom, entry.bottom);
        EXPECT_GE(extent.bottom - extent.top, entry.minimumHeight);
        EXPECT_EQ(buffer->unlockBaseAddress(0), -1) << "every lock was undone";
    }
}

TEST(PixelBufferMarker, OtherFormatsAndNoTextLeaveTheBufferAlone)
{
    for (const MarkerCase &entry : kCases) {
        SCOPED_TRACE(entry.name);
        std::shared_ptr<MltPixelBuffer> grey = MltPixelBuffer::create(kMltPixelFormat_OneComponent8, kWidth, kHeight);
        ASSERT_TRUE(grey);
        {
            TarvoLogCapture log;
            entry.draw(grey.get(), "text");
            EXPECT_EQ(log.contains("Failed to create CGContext."), entry.logsFailure) << log.all();
        }
        grey->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
        const uint8_t *bytes = grey->baseAddress();
        EXPECT_TRUE(std::all_of(bytes, bytes + grey->dataSize(), [](uint8_t byte) { return byte == 0; }));
        grey->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);

        std::shared_ptr<MltPixelBuffer> colour = MltPixelBuffer::create(kMltPixelFormat_32BGRA, kWidth, kHeight);
        entry.draw(colour.get(), nullptr);
        EXPECT_EQ(drawnExtent(*colour, entry.colour).pixels, 0);
        entry.draw(nullptr, "text");
    }
}

} // namespace
