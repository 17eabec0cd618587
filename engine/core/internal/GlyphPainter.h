/*
 * GlyphPainter.h -- draws plain text (no shaping, no kerning) into 32-bit BGRA pixels with
 * premultiplied alpha, for diagnostic markers. The font is the one Fontconfig picks for a
 * family name, so a family that is not installed falls back to a similar one.
 *
 * Not thread-safe: one painter per drawing thread.
 */
#ifndef INTERNAL_GLYPH_PAINTER_H
#define INTERNAL_GLYPH_PAINTER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class GlyphPainter
{
public:
    // Rows top to bottom, bytesPerRow apart.
    struct Canvas
    {
        uint8_t *pixels;
        int width;
        int height;
        size_t bytesPerRow;
    };
    // Premultiplied, in memory order.
    struct Colour
    {
        uint8_t b, g, r, a;
    };

    // Null when no font can be found or opened.
    static std::unique_ptr<GlyphPainter> create(const std::string &family, double pixelSize);
    ~GlyphPainter();
    GlyphPainter(const GlyphPainter &) = delete;
    GlyphPainter &operator=(const GlyphPainter &) = delete;

    int ascender() const;
    int lineHeight() const;
    // The pen advance of the text in pixels.
    int advance(std::string_view utf8);

    // One line from x with its baseline on row baseline; pixels outside the canvas are dropped.
    void drawLine(const Canvas &canvas, std::string_view utf8, int x, int baseline, Colour colour);
    // Lines broken between words to fit width, from the top of the box down, as many as fit
    // wholly in its height.
    void drawWrapped(const Canvas &canvas, std::string_view utf8, int left, int top, int width, int height,
                     Colour colour);

private:
    GlyphPainter(FT_LibraryRec_ *library, FT_FaceRec_ *face);
    bool loadGlyph(char32_t codePoint, bool render);
    void blendGlyph(const Canvas &canvas, int left, int top, Colour colour);

    FT_LibraryRec_ *library_;
    FT_FaceRec_ *face_;
};

#endif
