#include "DNGJpegCodec.h"

#include "RgbaResampler.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>

namespace {

constexpr int kChannels = 4;
constexpr unsigned kScaleDenominator = 8;

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool damaged;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings (level -1) report damaged data: such a picture counts as not decoded. Nothing is
// printed; the callers log their own failure.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        reinterpret_cast<ErrorManager*>(info->err)->damaged = true;
}

void installErrors(ErrorManager& errors)
{
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.damaged = false;
}

unsigned scaledSide(unsigned side, unsigned numerator)
{
    return (side * numerator + kScaleDenominator - 1) / kScaleDenominator;
}

// The smallest of libjpeg's eighths that keeps the larger side at or above the limit, so the
// resampling that follows only ever shrinks.
unsigned numeratorFor(unsigned width, unsigned height, int max_pixel_size)
{
    if (max_pixel_size <= 0)
        return kScaleDenominator;
    for (unsigned numerator = 1; numerator < kScaleDenominator; ++numerator)
    {
        if (std::max(scaledSide(width, numerator), scaledSide(height, numerator)) >= unsigned(max_pixel_size))
            return numerator;
    }
    return kScaleDenominator;
}

// Kept free of objects with destructors made after setjmp: libjpeg reports errors by longjmp.
// The picture is sized once the header is known; with headerOnly only its full size is read.
bool decodeInto(const uint8_t* data, size_t size, int max_pixel_size, bool headerOnly, DNGRgbaImage& image)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    installErrors(errors);
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (headerOnly)
    {
        image.width = static_cast<int>(info.image_width);
        image.height = static_cast<int>(info.image_height);
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.out_color_space = JCS_EXT_RGBA;
    info.scale_num = numeratorFor(info.image_width, info.image_height, max_pixel_size);
    info.scale_denom = kScaleDenominator;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    try
    {
        image.rgba.resize(size_t(info.output_width) * info.output_height * kChannels);
    }
    catch (const std::bad_alloc&)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = image.rgba.data() + size_t(info.output_scanline) * info.output_width * kChannels;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !errors.damaged;
}

// The encoder's output buffer is malloc'ed by libjpeg and handed back through buffer.
bool encodeInto(const DNGRgbaImage& image, int quality, unsigned char*& buffer, unsigned long& length)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    installErrors(errors);
    if (setjmp(errors.jump))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = kChannels;
    info.in_color_space = JCS_EXT_RGBX; // the fourth byte is not looked at
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        auto row = const_cast<JSAMPROW>(image.rgba.data() + size_t(info.next_scanline) * image.width * kChannels);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool DNGJpegCodec::readSize(const uint8_t* data, size_t size, int& width, int& height)
{
    if (!data || size == 0)
        return false;
    DNGRgbaImage header;
    if (!decodeInto(data, size, 0, true, header))
        return false;
    width = header.width;
    height = header.height;
    return true;
}

std::optional<DNGRgbaImage> DNGJpegCodec::decodeRgba(const uint8_t* data, size_t size, int max_pixel_size)
{
    if (!data || size == 0)
        return std::nullopt;
    DNGRgbaImage image;
    if (!decodeInto(data, size, max_pixel_size, false, image) || image.width < 1 || image.height < 1)
        return std::nullopt;
    const int larger = std::max(image.width, image.height);
    if (max_pixel_size <= 0 || larger <= max_pixel_size)
        return image;
    const double scale = double(max_pixel_size) / larger;
    DNGRgbaImage fitted;
    fitted.width = std::max(1, static_cast<int>(std::lround(image.width * scale)));
    fitted.height = std::max(1, static_cast<int>(std::lround(image.height * scale)));
    fitted.rgba.resize(size_t(fitted.width) * fitted.height * kChannels);
    if (!RgbaResampler::resample(image.rgba.data(), image.width, image.height, size_t(image.width) * kChannels,
                                 fitted.rgba.data(), fitted.width, fitted.height))
        return std::nullopt;
    return fitted;
}

std::vector<uint8_t> DNGJpegCodec::encodeRgba(const DNGRgbaImage& image, int quality)
{
    if (image.width < 1 || image.height < 1 || image.rgba.size() < size_t(image.width) * image.height * kChannels)
        return {};
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    const bool encoded = encodeInto(image, quality, buffer, length);
    std::vector<uint8_t> bytes;
    if (encoded && buffer)
        bytes.assign(buffer, buffer + length);
    std::free(buffer);
    return bytes;
}
