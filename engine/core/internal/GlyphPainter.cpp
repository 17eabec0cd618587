#include "GlyphPainter.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

struct FontFile
{
    std::string path;
    int index = 0;
};

FontFile matchFont(const std::string &family)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { FcInit(); });
    FontFile font;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family.c_str()));
    if (!pattern)
        return font;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return font;
    FcChar8 *file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        font.path = reinterpret_cast<const char *>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &font.index);
    FcPatternDestroy(match);
    return font;
}

// Code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view text)
{
    std::vector<char32_t> codePoints;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t value = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        bool valid = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            value = value << 6 | (next & 0x3F);
        }
        codePoints.push_back(valid ? value : U'\uFFFD');
        i += valid ? size_t(extra) + 1 : 1;
    }
    return codePoints;
}

uint8_t blend(uint8_t source, uint8_t destination, unsigned coverage)
{
    return uint8_t((source * coverage + destination * (255 - coverage) + 127) / 255);
}

} // namespace

std::unique_ptr<GlyphPainter> GlyphPainter::create(const std::string &family, double pixelSize)
{
    const FontFile font = matchFont(family);
    if (font.path.empty() || !(pixelSize >= 1.0))
        return nullptr;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, font.path.c_str(), font.index, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(pixelSize))) != 0) {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        return nullptr;
    }
    return std::unique_ptr<GlyphPainter>(new GlyphPainter(library, face));
}

GlyphPainter::GlyphPainter(FT_LibraryRec_ *library, FT_FaceRec_ *face) : library_(library), face_(face) {}

GlyphPainter::~GlyphPainter()
{
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

int GlyphPainter::ascender() const
{
    return int(face_->size->metrics.ascender >> 6);
}

int GlyphPainter::lineHeight() const
{
    return int(face_->size->metrics.height >> 6);
}

bool GlyphPainter::loadGlyph(char32_t codePoint, bool render)
{
    return FT_Load_Char(face_, FT_ULong(codePoint), render ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) == 0;
}

int GlyphPainter::advance(std::string_view utf8)
{
    int pen = 0;
    for (const char32_t codePoint : decodeUtf8(utf8))
        if (loadGlyph(codePoint, false))
            pen += int(face_->glyph->advance.x >> 6);
    return pen;
}

void GlyphPainter::blendGlyph(const Canvas &canvas, int left, int top, Colour colour)
{
    const FT_Bitmap &bitmap = face_->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    for (int row = 0; row < int(bitmap.rows); ++row) {
        const int y = top + row;
        if (y < 0 || y >= canvas.height)
            continue;
        const uint8_t *coverage = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint8_t *line = canvas.pixels + size_t(y) * canvas.bytesPerRow;
        for (int column = 0; column < int(bitmap.width); ++column) {
            const int x = left + column;
            if (x < 0 || x >= canvas.width || coverage[column] == 0)
                continue;
            uint8_t *pixel = line + size_t(x) * 4;
            pixel[0] = blend(colour.b, pixel[0], coverage[column]);
            pixel[1] = blend(colour.g, pixel[1], coverage[column]);
            pixel[2] = blend(colour.r, pixel[2], coverage[column]);
            pixel[3] = blend(colour.a, pixel[3], coverage[column]);
        }
    }
}

void GlyphPainter::drawLine(const Canvas &canvas, std::string_view utf8, int x, int baseline, Colour colour)
{
    int pen = x;
    for (const char32_t codePoint : decodeUtf8(utf8)) {
        if (!loadGlyph(codePoint, true))
            continue;
        const FT_GlyphSlot glyph = face_->glyph;
        blendGlyph(canvas, pen + glyph->bitmap_left, baseline - glyph->bitmap_top, colour);
        pen += int(glyph->advance.x >> 6);
    }
}

void GlyphPainter::drawWrapped(const Canvas &canvas, std::string_view utf8, int left, int top, int width,
                               int height, Colour colour)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= utf8.size()) {
        const size_t end = std::min(utf8.find('\n', start), utf8.size());
        const std::string_view paragraph = utf8.substr(start, end - start);
        std::string line;
        size_t word = 0;
        while (word <= paragraph.size()) {
            const size_t space = std::min(paragraph.find(' ', word), paragraph.size());
            const std::string_view next = paragraph.substr(word, space - word);
            const std::string candidate = line.empty() ? std::string(next) : line + " " + std::string(next);
            if (!line.empty() && advance(candidate) > width) {
                lines.push_back(line);
                line = std::string(next);
            } else {
                line = candidate;
            }
            word = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineTop = top + int(i) * lineHeight();
        if (lineTop + lineHeight() > top + height)
            break;
        drawLine(canvas, lines[i], left, lineTop + ascender(), colour);
    }
}
