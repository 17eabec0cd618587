/*
 * StillImageFile.cpp -- the three still-picture decoders and the scaled draw into a BGRA
 * texture buffer.
 */
#include "StillImageFile.h"

#include "internal/MltUrl.h"

#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

enum class Format
{
    Unknown,
    Jpeg,
    Png,
    Heif
};

// Pictures beyond this many pixels are refused rather than allocated (a forged header can ask
// for billions).
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

bool sizeAcceptable(long width, long height)
{
    return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) <= kMaxPixels;
}

// "scheme:" followed by "//", the scheme starting with a letter.
bool hasUrlScheme(const std::string &name)
{
    const size_t colon = name.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

Format sniff(const std::string &path)
{
    std::array<uint8_t, 16> head{};
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Format::Unknown;
    const size_t got = std::fread(head.data(), 1, head.size(), file);
    std::fclose(file);
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return Format::Jpeg;
    if (got >= 8 && png_sig_cmp(head.data(), 0, 8) == 0)
        return Format::Png;
    if (got >= 12) {
        const heif_filetype_result kind = heif_check_filetype(head.data(), int(got));
        if (kind == heif_filetype_yes_supported)
            return Format::Heif;
    }
    return Format::Unknown;
}

// --- JPEG ----------------------------------------------------------------------------------

struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int)
{
}

// Only plain C objects live in this frame: a decoding error comes back through longjmp. The
// pixels go into the caller's vector, which outlives the jump.
bool readJpeg(FILE *file, int *width, int *height, std::vector<uint8_t> *rgba)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.emit_message = jpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !sizeAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = int(info.image_width);
    *height = int(info.image_height);
    if (rgba) {
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        const size_t stride = size_t(info.output_width) * 4;
        rgba->assign(stride * info.output_height, 0);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rgba->data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodeJpeg(const std::string &path, int *width, int *height, std::vector<uint8_t> *rgba)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = readJpeg(file, width, height, rgba);
    std::fclose(file);
    return ok;
}

// --- PNG -----------------------------------------------------------------------------------

bool decodePng(const std::string &path, int *width, int *height, std::vector<uint8_t> *rgba)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    if (!sizeAcceptable(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    *width = int(image.width);
    *height = int(image.height);
    if (!rgba) {
        png_image_free(&image);
        return true;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// --- HEIF ----------------------------------------------------------------------------------

struct HeifContext
{
    heif_context *context = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    ~HeifContext()
    {
        if (image)
            heif_image_release(image);
        if (handle)
            heif_image_handle_release(handle);
        if (context)
            heif_context_free(context);
    }
};

bool decodeHeif(const std::string &path, int *width, int *height, std::vector<uint8_t> *rgba)
{
    HeifContext heif;
    if (!heif.context || heif_context_read_from_file(heif.context, path.c_str(), nullptr).code != heif_error_Ok ||
        heif_context_get_primary_image_handle(heif.context, &heif.handle).code != heif_error_Ok)
        return false;
    if (!rgba) {
        *width = heif_image_handle_get_width(heif.handle);
        *height = heif_image_handle_get_height(heif.handle);
        return sizeAcceptable(*width, *height);
    }
    if (heif_decode_image(heif.handle, &heif.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return false;
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(heif.image, heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(heif.image, heif_channel_interleaved);
    const int h = heif_image_get_height(heif.image, heif_channel_interleaved);
    if (!plane || !sizeAcceptable(w, h) || stride < w * 4)
        return false;
    rgba->resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba->data() + size_t(y) * size_t(w) * 4, plane + size_t(y) * size_t(stride), size_t(w) * 4);
    *width = w;
    *height = h;
    return true;
}

bool decode(const std::string &name, int *width, int *height, std::vector<uint8_t> *rgba)
{
    const std::string path = StillImageFile::localPath(name);
    if (path.empty())
        return false;
    switch (sniff(path)) {
    case Format::Jpeg:
        return decodeJpeg(path, width, height, rgba);
    case Format::Png:
        return decodePng(path, width, height, rgba);
    case Format::Heif:
        return decodeHeif(path, width, height, rgba);
    case Format::Unknown:
        break;
    }
    return false;
}

// One output column or row of a bilinear stretch: the two source indices and the weight of
// the second.
struct Tap
{
    int first;
    int second;
    float weight;
};

std::vector<Tap> tapsFor(int sourceSize, int destinationSize)
{
    std::vector<Tap> taps(static_cast<size_t>(destinationSize));
    const double scale = double(sourceSize) / destinationSize;
    for (int i = 0; i < destinationSize; ++i) {
        const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(sourceSize - 1));
        const int first = int(centre);
        taps[size_t(i)] = Tap{first, std::min(first + 1, sourceSize - 1), float(centre - first)};
    }
    return taps;
}

} // namespace

std::string StillImageFile::localPath(const std::string &name)
{
    std::string path = name;
    if (hasUrlScheme(name)) {
        static const char kFileScheme[] = "file://";
        if (name.compare(0, sizeof kFileScheme - 1, kFileScheme) != 0)
            return {};
        path = MltUrl::percentDecoded(name.substr(sizeof kFileScheme - 1));
    }
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return {};
    return path;
}

bool StillImageFile::exists(const std::string &name)
{
    return !localPath(name).empty();
}

bool StillImageFile::readSize(const std::string &name, int *width, int *height)
{
    int w = 0;
    int h = 0;
    if (!decode(name, &w, &h, nullptr))
        return false;
    *width = w;
    *height = h;
    return true;
}

std::unique_ptr<StillImageFile> StillImageFile::load(const std::string &name)
{
    try {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
        if (!decode(name, &width, &height, &rgba) || rgba.size() != size_t(width) * size_t(height) * 4)
            return nullptr;
        return std::unique_ptr<StillImageFile>(new StillImageFile(width, height, std::move(rgba)));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

StillImageFile::StillImageFile(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba))
{
}

void StillImageFile::drawScaled(uint8_t *destination, int width, int height, size_t bytesPerRow) const
{
    if (!destination || width <= 0 || height <= 0)
        return;
    const std::vector<Tap> columns = tapsFor(width_, width);
    const std::vector<Tap> rows = tapsFor(height_, height);
    const size_t sourceStride = size_t(width_) * 4;
    for (int y = 0; y < height; ++y) {
        const Tap &row = rows[size_t(y)];
        const uint8_t *top = rgba_.data() + sourceStride * size_t(row.first);
        const uint8_t *bottom = rgba_.data() + sourceStride * size_t(row.second);
        uint8_t *out = destination + bytesPerRow * size_t(y);
        for (int x = 0; x < width; ++x, out += 4) {
            const Tap &column = columns[size_t(x)];
            float sample[4];
            for (int c = 0; c < 4; ++c) {
                const float upper = top[column.first * 4 + c] +
                                    (top[column.second * 4 + c] - top[column.first * 4 + c]) * column.weight;
                const float lower = bottom[column.first * 4 + c] +
                                    (bottom[column.second * 4 + c] - bottom[column.first * 4 + c]) * column.weight;
                sample[c] = upper + (lower - upper) * row.weight;
            }
            const float alpha = sample[3] / 255.0f;
            out[0] = uint8_t(std::lround(sample[2] * alpha));
            out[1] = uint8_t(std::lround(sample[1] * alpha));
            out[2] = uint8_t(std::lround(sample[0] * alpha));
            out[3] = uint8_t(std::lround(sample[3]));
        }
    }
}
