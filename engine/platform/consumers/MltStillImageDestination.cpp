#include "MltStillImageDestination.h"

#include "base/tarvo_log.h"

#include <libheif/heif.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <strings.h>

extern "C" {
#include <jpeglib.h>
}

namespace {

std::string extensionOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

struct JpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default reaction to an error ends the process; this one returns to the writer.
void jpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, message);
    TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "jpeg: %s\n", message);
    std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1);
}

const char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

} // namespace

bool MltStillImageDestination::canCreateHEIC()
{
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

MltStillImageType MltStillImageDestination::typeForPath(const std::string &path)
{
    return strcasecmp(extensionOf(path).c_str(), "heic") == 0 && canCreateHEIC() ? MltStillImageType::HEIC
                                                                                 : MltStillImageType::JPEG;
}

int MltStillImageDestination::write(const std::string &path, MltStillImageType type, const uint8_t *bgra,
                                    size_t bytesPerRow, int width, int height, const std::vector<uint8_t> &exif,
                                    double quality)
{
    if (!bgra || width <= 0 || height <= 0 || bytesPerRow < size_t(width) * 4)
        return kCreateFailed;
    const int percent = int(quality * 100.0 + 0.5);
    return type == MltStillImageType::HEIC ? writeHEIC(path, bgra, bytesPerRow, width, height, exif, percent)
                                           : writeJPEG(path, bgra, bytesPerRow, width, height, exif, percent);
}

int MltStillImageDestination::writeJPEG(const std::string &path, const uint8_t *bgra, size_t bytesPerRow, int width,
                                        int height, const std::vector<uint8_t> &exif, int quality)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return kCreateFailed;
    std::vector<uint8_t> segment(kExifHeader, kExifHeader + sizeof kExifHeader);
    segment.insert(segment.end(), exif.begin(), exif.end());

    jpeg_compress_struct info = {};
    JpegFailure failure = {};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegErrorExit;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return kFinalizeFailed;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (!exif.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, segment.data(), unsigned(segment.size()));
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgra + size_t(info.next_scanline) * bytesPerRow);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0 ? 0 : kFinalizeFailed;
}

int MltStillImageDestination::writeHEIC(const std::string &path, const uint8_t *bgra, size_t bytesPerRow, int width,
                                        int height, const std::vector<uint8_t> &exif, int quality)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    int result = kCreateFailed;
    if (context && heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok &&
        heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code ==
            heif_error_Ok &&
        heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y) {
            const uint8_t *source = bgra + size_t(y) * bytesPerRow;
            uint8_t *target = plane + size_t(y) * size_t(stride);
            for (int x = 0; x < width; ++x) {
                target[3 * x] = source[4 * x + 2];
                target[3 * x + 1] = source[4 * x + 1];
                target[3 * x + 2] = source[4 * x];
            }
        }
        heif_encoder_set_lossy_quality(encoder, quality);
        heif_image_handle *handle = nullptr;
        result = kFinalizeFailed;
        heif_error status = heif_context_encode_image(context, image, encoder, nullptr, &handle);
        if (status.code == heif_error_Ok && !exif.empty())
            status = heif_context_add_exif_metadata(context, handle, exif.data(), int(exif.size()));
        if (status.code == heif_error_Ok)
            status = heif_context_write_to_file(context, path.c_str());
        if (status.code == heif_error_Ok)
            result = 0;
        else
            TARVO_LOGE(TARVO_LOG_MODULE_CONSUMER, "heif: %s\n", status.message ? status.message : "");
        heif_image_handle_release(handle);
    }
    heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return result;
}
