#include "DngStillFixtures.h"

#include "DNGWriterFactory.h"
#include "GlslManager.h"
#include "MakerNoteBuilder.h"
#include "MltPixelBuffer.h"
#include "ProductName.h"
#include "TestDngWriter.h"
#include "TestXmp.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

constexpr uint16_t kTypeByte = 1;
constexpr uint16_t kTypeUndefined = 7;
constexpr char kGPano[] = "http://ns.google.com/photos/1.0/panorama/";

bool g_started = false;

// Closes the engine at the end of the program when a test started it.
class EngineEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (g_started)
            mlt_factory_close();
        g_started = false;
    }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

struct Rgb
{
    uint8_t r, g, b;
};

Rgb quadrantColour(uint8_t seed, int quadrant)
{
    return {static_cast<uint8_t>(seed + quadrant * 60), static_cast<uint8_t>(200 - quadrant * 50),
            static_cast<uint8_t>(30 + quadrant * 70)};
}

std::vector<uint8_t> encodeRgb(int width, int height, const std::vector<uint8_t>& rgb)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        auto row = const_cast<JSAMPROW>(rgb.data() + size_t(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

} // namespace

void DngStillFixtures::startEngine()
{
    if (g_started)
        return;
    mlt_factory_init(nullptr);
    new GlslManager(); // owned by the global properties
    g_started = true;
}

mlt_profile DngStillFixtures::profile(int width, int height, bool preview, bool export_dng)
{
    mlt_profile profile = mlt_profile_new();
    profile->width = width;
    profile->height = height;
    profile->is_preview = preview ? 1 : 0;
    if (export_dng)
        mlt_properties_set_int(mlt_profile_properties(profile), "consumer_export_dng", 1);
    return profile;
}

std::vector<uint8_t> DngStillFixtures::quadrantJpeg(int width, int height, uint8_t seed)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgb colour = quadrantColour(seed, (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1));
            uint8_t* pixel = rgb.data() + (size_t(y) * width + x) * 3;
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
        }
    return encodeRgb(width, height, rgb);
}

TestPicture DngStillFixtures::decodeJpeg(const std::vector<uint8_t>& jpeg)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    TestPicture picture;
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    picture.rgba.resize(size_t(picture.width) * picture.height * 4);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = picture.rgba.data() + size_t(info.output_scanline) * picture.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

std::string DngStillFixtures::cameraModel()
{
    for (const auto& [identifier, code] : ProductName::deviceNameDict())
    {
        if (code == ProductName::kProductCode360Camera)
            return identifier;
    }
    return {};
}

std::string DngStillFixtures::cameraXmp()
{
    return TestXmp::packet({{"Qelt:SensorWidth", "4000"},
                            {"Qelt:ReadoutTimer", "123"},
                            {"Qelt:SecAsShotNeutral", "0.25 0.5 0.125"},
                            {"Qelt:SecExpoCompensation", "0.5"}});
}

bool DngStillFixtures::writeCamera(const std::string& path, const TestCameraDng& camera)
{
    MakerNoteBuilder note(false, false);
    const auto add = [&note](uint16_t tag, uint16_t type, const std::vector<uint8_t>& payload) {
        if (!payload.empty())
            note.add(tag, type, static_cast<uint32_t>(payload.size()), payload);
    };
    add(4105, kTypeUndefined, camera.left_jpeg);
    add(4106, kTypeUndefined, camera.right_jpeg);
    add(4107, kTypeByte, camera.left_mask);
    add(4108, kTypeByte, camera.right_mask);
    add(4109, kTypeUndefined, camera.calibration);
    add(4110, kTypeUndefined, camera.attitude);

    TestDng dng;
    dng.main.width = 4;
    dng.main.height = 4;
    dng.main.samples_per_pixel = 3;
    dng.main.photometric = PHOTOMETRIC_RGB;
    dng.main.subfile_type = FILETYPE_REDUCEDIMAGE;
    dng.model = cameraModel();
    dng.xmp = cameraXmp();
    dng.as_shot_neutral = camera.as_shot_neutral;
    dng.exposure_bias = -0.5f;
    dng.exif = true;
    dng.maker_note = note.bytes();
    TestImage raw = TestImage::rawCfa(camera.raw_width, camera.raw_height,
                                      (camera.raw_height + camera.strips - 1) / camera.strips);
    raw.black_level = camera.black_level;
    raw.white_level = camera.white_level;
    dng.sub_images = {raw, TestImage::jpegPreview(16, 16, "full size")};
    return TestDngWriter::write(path, dng) && note.patch(path);
}

uint16_t DngStillFixtures::rgba16Sample(int x, int y, int channel)
{
    return static_cast<uint16_t>(x * 97 + y * 1031 + channel * 20011);
}

std::vector<uint16_t> DngStillFixtures::rgba16Pixels(int width, int height)
{
    std::vector<uint16_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                pixels[(size_t(y) * width + x) * 4 + c] = rgba16Sample(x, y, c);
    return pixels;
}

bool DngStillFixtures::writeWriterSource(const std::string& path, const std::string& model)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    const uint8_t version[4] = {1, 4, 0, 0};
    const std::string xmp = cameraXmp();
    bool ok = TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE) == 1 &&
              TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4) == 1 && TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4) == 1 &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) == 1 && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4) == 1 && TIFFSetField(t, TIFFTAG_MAKE, "Qelt") == 1 &&
              TIFFSetField(t, TIFFTAG_MODEL, model.c_str()) == 1 && TIFFSetField(t, TIFFTAG_DNGVERSION, version) == 1 &&
              TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.data()) == 1;
    std::vector<uint8_t> row(4 * 3, 200);
    for (uint32_t y = 0; ok && y < 4; ++y)
        ok = TIFFWriteScanline(t, row.data(), y, 0) == 1;
    return ok && TIFFWriteDirectory(t) == 1;
}

bool DngStillFixtures::writeExported(const std::string& path, const std::string& source, int width, int height,
                                     const std::vector<uint8_t>& full_size_jpeg, bool equirect)
{
    std::shared_ptr<dng::IDNGWriter> writer = dng::DNGWriterFactory::CreateDNGWriter(dng::DNGConfig{});
    if (!writer || writer->Init(source) != 0)
        return false;
    const std::vector<uint16_t> pixels = rgba16Pixels(width, height);
    dng::RawImageConfig raw;
    raw.data = pixels.data();
    raw.width = uint32_t(width);
    raw.height = uint32_t(height);
    raw.format = dng::PixelFormat::RGBA16;
    if (writer->SetRawData(raw) != 0)
        return false;
    const TestPicture full = decodeJpeg(full_size_jpeg);
    dng::SrgbImageConfig preview;
    preview.data = full_size_jpeg.data();
    preview.size = uint32_t(full_size_jpeg.size());
    preview.width = uint32_t(full.width);
    preview.height = uint32_t(full.height);
    writer->SetSrgbImage(preview);
    writer->RegisterXMPNamespace(kGPano, "GPano");
    writer->SetXMPData(kGPano, "CaptureSoftware", "GPanoExport");
    writer->SetXMPData(kGPano, "ProjectionType", equirect ? "equirectangular" : "");
    return writer->Write(path) == 0;
}

std::vector<uint8_t> DngStillFixtures::readTexture(glsl_texture_s* texture, int& buffer_width, int& buffer_height)
{
    GlslManager* manager = GlslManager::get_instance();
    MltPixelBuffer* buffer = manager ? manager->get_cvpixelbuffer(texture) : nullptr;
    if (!buffer)
        return {};
    // Cleared first, so what follows can only have come from GL.
    buffer->lockBaseAddress(0);
    std::memset(buffer->baseAddress(), 0, buffer->dataSize());
    buffer->unlockBaseAddress(0);
    manager->update_gl_texture(texture);
    buffer_width = buffer->width();
    buffer_height = buffer->height();
    const size_t row_bytes = size_t(buffer_width) * MltPixelBuffer::bytesPerPixelOfFormat(buffer->pixelFormat());
    std::vector<uint8_t> bytes(row_bytes * buffer_height);
    buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    for (int y = 0; y < buffer_height; ++y)
        std::memcpy(bytes.data() + y * row_bytes, buffer->baseAddress() + y * buffer->bytesPerRow(), row_bytes);
    buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return bytes;
}

glsl_texture_s* DngStillFixtures::frameTexture(mlt_frame frame, int& width, int& height, int* result)
{
    mlt_image_format format = mlt_image_glsl;
    uint8_t* image = nullptr;
    width = 0;
    height = 0;
    const int error = mlt_frame_get_image(frame, &image, &format, &width, &height, 0);
    if (result)
        *result = error;
    return error == 0 && format == mlt_image_glsl ? reinterpret_cast<glsl_texture_s*>(image) : nullptr;
}

std::vector<uint8_t> DngStillFixtures::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DngStillFixtures::writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
