#include "JpegProbe.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool warned;
};

void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Level -1 is a warning about damaged data, which counts as a failure here.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        reinterpret_cast<ErrorManager*>(info->err)->warned = true;
}

// Kept free of objects with destructors: libjpeg reports errors by longjmp.
bool decodeInto(const uint8_t* data, size_t size, JpegProbe::Result& result, JSAMPLE* row, size_t row_size)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.warned = false;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    if (info.output_width * static_cast<size_t>(info.output_components) > row_size)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, &row, 1);
    jpeg_finish_decompress(&info);
    result.width = info.output_width;
    result.height = info.output_height;
    jpeg_destroy_decompress(&info);
    return !errors.warned;
}

} // namespace

JpegProbe::Result JpegProbe::decode(const std::vector<uint8_t>& stream)
{
    Result result;
    if (stream.empty())
        return result;
    std::vector<JSAMPLE> row(1 << 16);
    result.decoded = decodeInto(stream.data(), stream.size(), result, row.data(), row.size());
    return result;
}
