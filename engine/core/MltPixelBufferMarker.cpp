#include "MltPixelBufferMarker.h"

#include "base/tarvo_log.h"
#include "gl/MltPixelBuffer.h"
#include "internal/GlyphPainter.h"

namespace {

constexpr const char kSystemFont[] = "sans-serif";
constexpr GlyphPainter::Colour kRed = {0, 0, 255, 255};
constexpr GlyphPainter::Colour kWhite = {255, 255, 255, 255};

enum class Placement
{
    WrappedInBox, // the text box is the rectangle
    OneLine       // the baseline starts at the rectangle's origin
};

struct MarkerStyle
{
    const char *family;
    double size;
    GlyphPainter::Colour colour;
    Placement placement;
    unsigned lockFlags;
    bool logsFailure;
};

void draw(GlyphPainter &painter, const GlyphPainter::Canvas &canvas, const char *text, const MarkerStyle &style,
          const mlt_rect &where)
{
    // Bottom-up coordinates to rows.
    if (style.placement == Placement::OneLine) {
        painter.drawLine(canvas, text, int(where.x), canvas.height - int(where.y), style.colour);
        return;
    }
    painter.drawWrapped(canvas, text, int(where.x), canvas.height - int(where.y + where.h), int(where.w),
                        int(where.h), style.colour);
}

void addMarker(MltPixelBuffer *buffer, const char *text, const MarkerStyle &style, const mlt_rect &where)
{
    if (!buffer)
        return;
    if (buffer->pixelFormat() != kMltPixelFormat_32BGRA || buffer->lockBaseAddress(style.lockFlags) != 0) {
        if (style.logsFailure)
            TARVO_LOGE(TARVO_LOG_MODULE_RENDER, "Failed to create CGContext.");
        return;
    }
    if (text) {
        if (std::unique_ptr<GlyphPainter> painter = GlyphPainter::create(style.family, style.size)) {
            const GlyphPainter::Canvas canvas = {buffer->baseAddress(), buffer->width(), buffer->height(),
                                                 buffer->bytesPerRow()};
            draw(*painter, canvas, text, style, where);
        } else if (style.logsFailure) {
            TARVO_LOGW(TARVO_LOG_MODULE_RENDER, "no font for family %s", style.family);
        }
    }
    buffer->unlockBaseAddress(style.lockFlags);
}

mlt_rect rect(double x, double y, double w, double h)
{
    return mlt_rect{x, y, w, h, 1.0};
}

} // namespace

void MLTPixelBufferAddMarker(MltPixelBuffer *buffer, const char *text)
{
    if (!buffer)
        return;
    const MarkerStyle style = {kSystemFont, 80, kRed, Placement::WrappedInBox, kMltPixelBufferLock_ReadOnly, true};
    addMarker(buffer, text, style, rect(buffer->width() / 4.0, buffer->height() / 2.0, buffer->width() - 150.0, 600));
}

void MLTPixelBufferAddMarkerWithFontSizeAndRect(MltPixelBuffer *buffer, const char *text, double font_size,
                                                mlt_rect where)
{
    const MarkerStyle style = {kSystemFont, font_size, kRed, Placement::WrappedInBox, kMltPixelBufferLock_ReadOnly,
                               true};
    addMarker(buffer, text, style, where);
}

void MLTPixelBufferAddMarker_vvv(MltPixelBuffer *buffer, const char *text)
{
    if (!buffer)
        return;
    const MarkerStyle style = {"Helvetica", 48, kWhite, Placement::OneLine, kMltPixelBufferLock_ReadOnly, true};
    addMarker(buffer, text, style, rect(50, buffer->height() - 100.0, 0, 0));
}

void MLTPixelBufferAddMarker_v1(MltPixelBuffer *buffer, const char *text)
{
    if (!buffer)
        return;
    // The stroke colour of this variant is set but the text is only filled: white.
    const MarkerStyle style = {"Helvetica", 48, kWhite, Placement::OneLine, 0, false};
    addMarker(buffer, text, style, rect(50, buffer->height() - 100.0, 0, 0));
}
