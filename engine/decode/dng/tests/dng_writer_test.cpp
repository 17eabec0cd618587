#include "DNGReader.h"
#include "DNGUtil.h"
#include "DNGWriterFactory.h"
#include "JpegProbe.h"
#include "LogCapture.h"
#include "TestDngWriter.h"
#include "TestFolder.h"
#include "TestXmp.h"
#include "TiffFile.h"
#include "TiffTagValue.h"
#include "XmpPacket.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace {

using dng::DNGConfig;
using dng::IDNGWriter;
using dng::ImageType;
using dng::PixelFormat;

constexpr char kGPano[] = "http://ns.google.com/photos/1.0/panorama/";
constexpr char kQelt[] = "http://ns.example.com/qelt/1.0/";
constexpr float kExposureBias = -0.5f;
constexpr uint32_t kTagPhotoshop = 34377;

// A baseline JPEG of a colour ramp, encoded with libjpeg into memory.
std::vector<uint8_t> encodeJpeg(uint32_t width, uint32_t height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t{width} * 3);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            row[x * 3] = static_cast<JSAMPLE>(x * 7);
            row[x * 3 + 1] = static_cast<JSAMPLE>(y * 5);
            row[x * 3 + 2] = 128;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// A camera DNG: IFD 0 is a small RGB thumbnail with the camera, colour and XMP tags, an EXIF
// directory with a maker note and a Photoshop JPEG thumbnail; SubIFD 0 is a 16-bit CFA raw.
bool writeSourceDng(const std::string& path, bool with_dng_version)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    const uint8_t maker_note[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint64_t exif_offset = 0;
    bool ok = TIFFCreateEXIFDirectory(t) == 0 && TIFFSetField(t, EXIFTAG_FNUMBER, 2.8) == 1 &&
              TIFFSetField(t, EXIFTAG_EXPOSUREBIASVALUE, double(kExposureBias)) == 1 &&
              TIFFSetField(t, EXIFTAG_MAKERNOTE, int(sizeof maker_note), maker_note) == 1 &&
              TIFFWriteCustomDirectory(t, &exif_offset) == 1;
    TIFFFreeDirectory(t);
    const uint8_t gps_version[4] = {2, 3, 0, 0};
    uint64_t gps_offset = 0;
    ok = ok && TIFFCreateGPSDirectory(t) == 0 && TIFFSetField(t, GPSTAG_VERSIONID, gps_version) == 1 &&
         TIFFSetField(t, GPSTAG_LATITUDEREF, "N") == 1 && TIFFSetField(t, GPSTAG_ALTITUDE, 1234.5) == 1 &&
         TIFFWriteCustomDirectory(t, &gps_offset) == 1;
    TIFFFreeDirectory(t);
    ok = ok && TIFFCreateDirectory(t) == 0;
    const uint8_t version[4] = {1, 4, 0, 0};
    const float color_matrix[9] = {1.5f, -0.5f, 0.0f, -0.25f, 1.25f, 0.0f, 0.0f, -0.125f, 1.125f};
    const float neutral[3] = {0.5f, 1.0f, 0.75f};
    const std::string xmp = TestXmp::packet({{"Qelt:ReadoutTimer", "123"}, {"GPano:CaptureSoftware", "Camera"}});
    const std::vector<uint8_t> photoshop =
        TestDngWriter::photoshopBlock(1036, "", TestDngWriter::thumbnailResource(1, 16, 8, encodeJpeg(16, 8)));
    uint64_t sub_ifd = 0;
    ok = ok && TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE) == 1 &&
         TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4) == 1 && TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4) == 1 &&
         TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) == 1 && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
         TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
         TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
         TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4) == 1 && TIFFSetField(t, TIFFTAG_MAKE, "Qelt") == 1 &&
         TIFFSetField(t, TIFFTAG_MODEL, "Qelt One") == 1 &&
         TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Qelt One X") == 1 &&
         TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, color_matrix) == 1 &&
         TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral) == 1 &&
         TIFFSetField(t, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.data()) == 1 &&
         TIFFSetField(t, TIFFTAG_PHOTOSHOP, uint32_t(photoshop.size()), photoshop.data()) == 1 &&
         TIFFSetField(t, TIFFTAG_EXIFIFD, exif_offset) == 1 && TIFFSetField(t, TIFFTAG_GPSIFD, gps_offset) == 1 &&
         TIFFSetField(t, TIFFTAG_SUBIFD, 1, &sub_ifd) == 1;
    if (with_dng_version)
        ok = ok && TIFFSetField(t, TIFFTAG_DNGVERSION, version) == 1;
    std::vector<uint8_t> thumbnail_row(4 * 3, 200);
    for (uint32_t row = 0; ok && row < 4; ++row)
        ok = TIFFWriteScanline(t, thumbnail_row.data(), row, 0) == 1;
    ok = ok && TIFFWriteDirectory(t) == 1;
    const uint16_t dimensions[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    const float black[1] = {64.0f};
    const uint32_t white[1] = {4095};
    ok = ok && TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8) == 1 && TIFFSetField(t, TIFFTAG_IMAGELENGTH, 8) == 1 &&
         TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16) == 1 && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
         TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803) == 1 && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8) == 1 &&
         TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dimensions) == 1 &&
         TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, pattern) == 1 && TIFFSetField(t, TIFFTAG_BLACKLEVEL, 1, black) == 1 &&
         TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, white) == 1;
    std::vector<uint16_t> raw_row(8, 1000);
    for (uint32_t row = 0; ok && row < 8; ++row)
        ok = TIFFWriteScanline(t, raw_row.data(), row, 0) == 1;
    return ok && TIFFWriteDirectory(t) == 1;
}

// The sample a test image holds at a pixel and channel; channel 3 is the unused one.
uint16_t sampleAt(uint32_t x, uint32_t y, uint32_t channel, PixelFormat format)
{
    const uint32_t value = x * 131 + y * 17 + channel * 1000 + (channel == 3 ? 50000 : 0);
    return static_cast<uint16_t>(format == PixelFormat::RGBA8 ? value & 0xFF : value);
}

std::vector<uint8_t> rgbaPixels(uint32_t width, uint32_t height, PixelFormat format)
{
    const size_t sample = format == PixelFormat::RGBA8 ? 1 : 2;
    std::vector<uint8_t> bytes(size_t{width} * height * 4 * sample);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < 4; ++c)
            {
                const uint16_t value = sampleAt(x, y, c, format);
                std::memcpy(bytes.data() + ((size_t{y} * width + x) * 4 + c) * sample, &value, sample);
            }
    return bytes;
}

std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    while (dir)
    {
        dirent* entry = readdir(dir.get());
        if (!entry)
            break;
        names.insert(entry->d_name);
    }
    return names;
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<double> numbersOf(dng::TiffFile& file, uint32_t tag)
{
    const std::optional<dng::TiffTagValue> value = dng::TiffTagValue::read(file.handle(), tag);
    return value ? value->numbers() : std::vector<double>();
}

class DNGWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(writeSourceDng(source_, true)); }

    std::shared_ptr<IDNGWriter> initialisedWriter()
    {
        std::shared_ptr<IDNGWriter> writer = dng::DNGWriterFactory::CreateDNGWriter(DNGConfig{});
        EXPECT_TRUE(writer);
        if (writer)
        {
            EXPECT_EQ(writer->Init(source_), 0);
        }
        return writer;
    }

    int32_t setPixels(IDNGWriter& writer, uint32_t width, uint32_t height, PixelFormat format)
    {
        pixels_ = rgbaPixels(width, height, format);
        dng::RawImageConfig config;
        config.data = pixels_.data();
        config.width = width;
        config.height = height;
        config.format = format;
        return writer.SetRawData(config);
    }

    TestFolder folder_;
    LogCapture log_;
    const std::string source_ = folder_.path("source.dng");
    std::vector<uint8_t> pixels_;
};

// One file written the way the DNG consumer writes it, read back part by part.
class WrittenDNGTest : public DNGWriterTest
{
protected:
    static constexpr uint32_t kWidth = 37;
    static constexpr uint32_t kHeight = 23;

    void SetUp() override
    {
        DNGWriterTest::SetUp();
        thumbnail_ = encodeJpeg(32, 16);
        full_size_ = encodeJpeg(kWidth * 2, kHeight * 2);
        std::shared_ptr<IDNGWriter> writer = initialisedWriter();
        ASSERT_TRUE(writer);
        ASSERT_EQ(setPixels(*writer, kWidth, kHeight, PixelFormat::RGBA16), 0);
        // The caller may release its pixels once they are set.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        dng::ThumbnailConfig thumbnail;
        thumbnail.data = thumbnail_.data();
        thumbnail.width = 32;
        thumbnail.height = 16;
        thumbnail.size = static_cast<uint32_t>(thumbnail_.size());
        thumbnail.primary = true;
        EXPECT_EQ(writer->SetThumbnail(thumbnail), 0);
        dng::SrgbImageConfig full_size;
        full_size.data = full_size_.data();
        full_size.width = kWidth * 2;
        full_size.height = kHeight * 2;
        full_size.size = static_cast<uint32_t>(full_size_.size());
        EXPECT_EQ(writer->SetSrgbImage(full_size), 0);
        EXPECT_EQ(writer->RegisterXMPNamespace(kGPano, "GPano"), 0);
        EXPECT_EQ(writer->RegisterXMPNamespace(kQelt, "Qelt"), 0);
        EXPECT_EQ(writer->SetXMPData(kGPano, "CaptureSoftware", "GPanoExport"), 0);
        EXPECT_EQ(writer->SetXMPData(kGPano, "ProjectionType", std::string("equirectangular")), 0);
        EXPECT_EQ(writer->SetXMPData(kQelt, "Offset", int32_t{-7}), 0);
        EXPECT_EQ(writer->SetXMPData(kQelt, "Stitched", true), 0);
        EXPECT_EQ(writer->SetXMPData(kQelt, "Quote", std::string("a \"b\" & <c>")), 0);
        EXPECT_EQ(writer->SetXMPData(kQelt, "Ratio", 0.5), 0);
        ASSERT_EQ(writer->Write(target_), 0);
        ASSERT_TRUE(reader_.open(target_));
    }

    std::string xmpAttribute(const std::string& name)
    {
        return DNGUtil::getXmpAttributeValue(DNGUtil::extractXmpCore(reader_.readXmp()), name);
    }

    const std::string target_ = folder_.path("written.dng");
    std::vector<uint8_t> thumbnail_;
    std::vector<uint8_t> full_size_;
    dng::DNGReader reader_;
};

TEST_F(WrittenDNGTest, CarriesTheImageAsLinearRgb)
{
    EXPECT_EQ(reader_.readRawSize(0, 0), std::make_pair(kWidth, kHeight));
    EXPECT_EQ(reader_.readWhiteLevel(), (std::vector<int32_t>{65535, 65535, 65535}));
    EXPECT_EQ(reader_.readBlackLevel(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(reader_.readAsShotNeutral(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(reader_.readCFA().empty());

    std::vector<uint8_t> bytes;
    for (const dng::RawStripData& strip : reader_.readRawStrips(0, 0))
        bytes.insert(bytes.end(), strip.bytes.get(), strip.bytes.get() + strip.size);
    ASSERT_EQ(bytes.size(), size_t{kWidth} * kHeight * 3 * 2);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t c = 0; c < 3; ++c)
            {
                uint16_t value = 0;
                std::memcpy(&value, bytes.data() + ((size_t{y} * kWidth + x) * 3 + c) * 2, 2);
                ASSERT_EQ(value, sampleAt(x, y, c, PixelFormat::RGBA16)) << x << "," << y << "," << c;
            }

    dng::TiffFile file;
    ASSERT_TRUE(file.open(target_));
    ASSERT_TRUE(file.selectDirectory(0));
    const std::vector<uint64_t> subs = file.subDirectoryOffsets();
    ASSERT_EQ(subs.size(), 2u);
    ASSERT_TRUE(file.selectSubDirectory(subs[0]));
    EXPECT_EQ(numbersOf(file, TIFFTAG_PHOTOMETRIC), std::vector<double>{34892});
    EXPECT_EQ(numbersOf(file, TIFFTAG_SAMPLESPERPIXEL), std::vector<double>{3});
    EXPECT_EQ(numbersOf(file, TIFFTAG_ACTIVEAREA), (std::vector<double>{0, 0, kHeight, kWidth}));
    EXPECT_EQ(numbersOf(file, TIFFTAG_DEFAULTCROPORIGIN), (std::vector<double>{0, 0}));
    EXPECT_EQ(numbersOf(file, TIFFTAG_DEFAULTCROPSIZE), (std::vector<double>{kWidth, kHeight}));
    EXPECT_EQ(xmpAttribute("tiff:PhotometricInterpretation"), "34892");
}

TEST_F(WrittenDNGTest, KeepsTheSourceMetadataButNotItsImages)
{
    dng::TiffFile file;
    ASSERT_TRUE(file.open(target_));
    ASSERT_TRUE(file.selectDirectory(0));
    EXPECT_EQ(numbersOf(file, TIFFTAG_DNGVERSION), (std::vector<double>{1, 7, 1, 0}));
    const std::optional<dng::TiffTagValue> model = dng::TiffTagValue::read(file.handle(), TIFFTAG_UNIQUECAMERAMODEL);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->text(), "Qelt One X");
    const std::vector<double> matrix = numbersOf(file, TIFFTAG_COLORMATRIX1);
    ASSERT_EQ(matrix.size(), 9u);
    EXPECT_DOUBLE_EQ(matrix[1], -0.5);
    EXPECT_DOUBLE_EQ(matrix[8], 1.125);
    // The camera's thumbnail would be found before the new one.
    EXPECT_FALSE(dng::TiffTagValue::read(file.handle(), kTagPhotoshop));
    ASSERT_TRUE(file.selectExifDirectory());
    // Its entries point into the source file.
    EXPECT_FALSE(dng::TiffTagValue::read(file.handle(), EXIFTAG_MAKERNOTE));
    const std::vector<double> f_number = numbersOf(file, EXIFTAG_FNUMBER);
    ASSERT_EQ(f_number.size(), 1u);
    EXPECT_NEAR(f_number[0], 2.8, 1e-6);
    EXPECT_FLOAT_EQ(reader_.readExposureCompensation(), kExposureBias);

    ASSERT_TRUE(file.selectDirectory(0));
    uint64_t gps_offset = 0;
    ASSERT_EQ(TIFFGetField(file.handle(), TIFFTAG_GPSIFD, &gps_offset), 1);
    ASSERT_EQ(TIFFReadGPSDirectory(file.handle(), gps_offset), 1);
    EXPECT_EQ(numbersOf(file, GPSTAG_VERSIONID), (std::vector<double>{2, 3, 0, 0}));
    EXPECT_EQ(numbersOf(file, GPSTAG_ALTITUDE), std::vector<double>{1234.5});
    const std::optional<dng::TiffTagValue> reference = dng::TiffTagValue::read(file.handle(), GPSTAG_LATITUDEREF);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->text(), "N");
}

TEST_F(WrittenDNGTest, EmbedsBothPreviewsAsDecodableJpegs)
{
    const dng::ThumbnailInfo thumbnail = reader_.readThumbnail(ImageType::Thumbnail);
    EXPECT_EQ(thumbnail.bytes, thumbnail_);
    EXPECT_EQ(thumbnail.width, 32);
    EXPECT_EQ(thumbnail.height, 16);
    const JpegProbe::Result decoded = JpegProbe::decode(thumbnail.bytes);
    EXPECT_TRUE(decoded.decoded);
    EXPECT_EQ(decoded.width, 32u);

    const dng::ThumbnailInfo full_size = reader_.readThumbnail(ImageType::FullSizePreview);
    EXPECT_EQ(full_size.bytes, full_size_);
    EXPECT_EQ(full_size.width, int32_t{kWidth * 2});
    EXPECT_EQ(full_size.height, int32_t{kHeight * 2});
    const JpegProbe::Result full = JpegProbe::decode(full_size.bytes);
    EXPECT_TRUE(full.decoded);
    EXPECT_EQ(full.height, kHeight * 2);
}

TEST_F(WrittenDNGTest, SetsXmpValuesNextToTheSourceOnes)
{
    EXPECT_EQ(reader_.getDNGPanoType(), dng::DNGPanoType::ExportedEquirect);
    EXPECT_EQ(xmpAttribute("GPano:CaptureSoftware"), "GPanoExport");
    EXPECT_EQ(xmpAttribute("GPano:ProjectionType"), "equirectangular");
    EXPECT_EQ(xmpAttribute("Qelt:ReadoutTimer"), "123");
    EXPECT_EQ(xmpAttribute("Qelt:Offset"), "-7");
    EXPECT_EQ(xmpAttribute("Qelt:Stitched"), "True");
    EXPECT_EQ(xmpAttribute("Qelt:Quote"), "a \"b\" & <c>");
    EXPECT_EQ(xmpAttribute("Qelt:Ratio"), "");
}

struct PixelFormatCase
{
    const char* name;
    PixelFormat format;
    int32_t white_level;
    uint16_t bits;
};

void PrintTo(const PixelFormatCase& test, std::ostream* out)
{
    *out << test.name;
}

class DNGWriterPixelFormatTest : public DNGWriterTest, public ::testing::WithParamInterface<PixelFormatCase>
{
};

TEST_P(DNGWriterPixelFormatTest, WritesSamplesOfTheFormatsDepth)
{
    const PixelFormatCase& param = GetParam();
    std::shared_ptr<IDNGWriter> writer = initialisedWriter();
    ASSERT_TRUE(writer);
    ASSERT_EQ(setPixels(*writer, 5, 3, param.format), 0);
    const std::string target = folder_.path("format.dng");
    ASSERT_EQ(writer->Write(target), 0);
    // Without previews the image is IFD 0 itself.
    dng::TiffFile file;
    ASSERT_TRUE(file.open(target));
    ASSERT_TRUE(file.selectDirectory(0));
    EXPECT_TRUE(file.subDirectoryOffsets().empty());
    EXPECT_EQ(numbersOf(file, TIFFTAG_BITSPERSAMPLE), std::vector<double>{double(param.bits)});
    EXPECT_EQ(numbersOf(file, TIFFTAG_WHITELEVEL), std::vector<double>(3, param.white_level));
    std::vector<uint8_t> row(5 * 3 * param.bits / 8);
    ASSERT_EQ(TIFFReadScanline(file.handle(), row.data(), 2, 0), 1);
    uint16_t blue = 0;
    std::memcpy(&blue, row.data() + (4 * 3 + 2) * param.bits / 8, param.bits / 8);
    EXPECT_EQ(blue, sampleAt(4, 2, 2, param.format));
}

INSTANTIATE_TEST_SUITE_P(Formats, DNGWriterPixelFormatTest,
                         ::testing::Values(PixelFormatCase{"RGBA8", PixelFormat::RGBA8, 255, 8},
                                           PixelFormatCase{"RGBA16", PixelFormat::RGBA16, 65535, 16}),
                         [](const ::testing::TestParamInfo<PixelFormatCase>& info) { return info.param.name; });

TEST_F(DNGWriterTest, OnlyKindOneMakesAWriter)
{
    EXPECT_TRUE(dng::DNGWriterFactory::CreateDNGWriter(DNGConfig{1}));
    EXPECT_FALSE(dng::DNGWriterFactory::CreateDNGWriter(DNGConfig{0}));
    EXPECT_FALSE(dng::DNGWriterFactory::CreateDNGWriter(DNGConfig{2}));
}

TEST_F(DNGWriterTest, WriteWithoutRawDataFailsAndCreatesNoFile)
{
    std::shared_ptr<IDNGWriter> writer = initialisedWriter();
    ASSERT_TRUE(writer);
    const std::string target = folder_.path("none.dng");
    EXPECT_EQ(writer->Write(target), -1);
    EXPECT_FALSE(exists(target));
}

TEST_F(DNGWriterTest, RefusesSourcesThatAreNotDngs)
{
    const std::string text = folder_.path("text.dng");
    std::ofstream(text) << "not a tiff";
    const std::string tiff = folder_.path("plain.tif");
    ASSERT_TRUE(writeSourceDng(tiff, false));
    for (const std::string& path : {text, tiff, folder_.path("missing.dng")})
    {
        SCOPED_TRACE(path);
        log_.clear();
        std::shared_ptr<IDNGWriter> writer = dng::DNGWriterFactory::CreateDNGWriter(DNGConfig{});
        EXPECT_EQ(writer->Init(path), -1);
        EXPECT_TRUE(log_.hasErrorStartingWith("[dng-error] ADOBE DNG SDK Error : "));
        // A failed first call is not turned into success by a second one.
        EXPECT_EQ(writer->Init(source_), -1);
        EXPECT_EQ(setPixels(*writer, 2, 2, PixelFormat::RGBA16), -1);
        EXPECT_EQ(writer->Write(folder_.path("out.dng")), -1);
    }
    EXPECT_FALSE(exists(folder_.path("out.dng")));
}

TEST_F(DNGWriterTest, RefusesPixelsItCannotTake)
{
    std::shared_ptr<IDNGWriter> writer = initialisedWriter();
    ASSERT_TRUE(writer);
    const std::vector<uint8_t> pixels(64);
    const dng::RawImageConfig cases[] = {
        {nullptr, 2, 2, 1, PixelFormat::RGBA16},
        {pixels.data(), 0, 2, 1, PixelFormat::RGBA16},
        {pixels.data(), 2, 0, 1, PixelFormat::RGBA8},
        {pixels.data(), 2, 2, 1, static_cast<PixelFormat>(3)},
    };
    for (const dng::RawImageConfig& config : cases)
    {
        log_.clear();
        EXPECT_EQ(writer->SetRawData(config), -1);
        EXPECT_TRUE(log_.hasErrorStartingWith("[dng-error] DNG Error: "));
    }
    EXPECT_EQ(writer->Write(folder_.path("bad.dng")), -1);
}

TEST_F(DNGWriterTest, UnwritableDestinationFailsLeavingNothingBehind)
{
    std::shared_ptr<IDNGWriter> writer = initialisedWriter();
    ASSERT_TRUE(writer);
    ASSERT_EQ(setPixels(*writer, 4, 4, PixelFormat::RGBA16), 0);
    const std::string directory = folder_.path("taken");
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    const std::set<std::string> before = folderEntries(folder_.path(""));
    for (const std::string& target : {folder_.path("missing/out.dng"), directory})
    {
        SCOPED_TRACE(target);
        log_.clear();
        EXPECT_EQ(writer->Write(target), -1);
        EXPECT_TRUE(log_.hasErrorStartingWith("[dng-error] ADOBE DNG SDK Error: "));
        EXPECT_EQ(folderEntries(folder_.path("")), before);
        EXPECT_TRUE(folderEntries(directory).size() == 2); // "." and ".."
    }
    // The same writer still writes to a good place.
    EXPECT_EQ(writer->Write(folder_.path("good.dng")), 0);
}

TEST_F(DNGWriterTest, ReplacesAnExistingFileWhole)
{
    const std::string target = folder_.path("again.dng");
    std::ofstream(target) << std::string(1 << 16, 'x');
    std::shared_ptr<IDNGWriter> writer = initialisedWriter();
    ASSERT_TRUE(writer);
    ASSERT_EQ(setPixels(*writer, 3, 3, PixelFormat::RGBA8), 0);
    ASSERT_EQ(writer->Write(target), 0);
    dng::DNGReader reader;
    ASSERT_TRUE(reader.open(target));
    dng::TiffFile file;
    ASSERT_TRUE(file.open(target));
    EXPECT_LT(file.fileSize(), uint64_t{1} << 16);
}

// The DNG consumer hands over the bytes of an sRGB file that is not an image with size 0 x 0,
// and no thumbnail: such a preview cannot be described, the rest is written.
TEST_F(DNGWriterTest, LeavesOutPreviewsWithoutSize)
{
    std::shared_ptr<IDNGWriter> writer = initialisedWriter();
    ASSERT_TRUE(writer);
    ASSERT_EQ(setPixels(*writer, 4, 2, PixelFormat::RGBA16), 0);
    const std::string junk = "not an image";
    dng::SrgbImageConfig full_size;
    full_size.data = reinterpret_cast<const uint8_t*>(junk.data());
    full_size.size = static_cast<uint32_t>(junk.size());
    EXPECT_EQ(writer->SetSrgbImage(full_size), 0);
    dng::ThumbnailConfig not_jpeg;
    not_jpeg.data = reinterpret_cast<const uint8_t*>(junk.data());
    not_jpeg.size = static_cast<uint32_t>(junk.size());
    not_jpeg.width = 2;
    not_jpeg.height = 2;
    not_jpeg.encoding = 1;
    EXPECT_EQ(writer->SetThumbnail(not_jpeg), 0);
    const std::string target = folder_.path("junk.dng");
    ASSERT_EQ(writer->Write(target), 0);
    dng::DNGReader reader;
    ASSERT_TRUE(reader.open(target));
    EXPECT_TRUE(reader.readThumbnail(ImageType::FullSizePreview).bytes.empty());
    EXPECT_TRUE(reader.readThumbnail(ImageType::Thumbnail).bytes.empty());
}

TEST_F(DNGWriterTest, RegistersEachNamespaceUnderOnePrefix)
{
    std::shared_ptr<IDNGWriter> writer = dng::DNGWriterFactory::CreateDNGWriter(DNGConfig{});
    const std::string uri = "http://ns.example.com/registry-test/1.0/";
    EXPECT_EQ(writer->RegisterXMPNamespace(uri, "RegTest"), 0);
    EXPECT_EQ(writer->RegisterXMPNamespace(uri, "RegTest"), 0);
    // Known under its first prefix.
    EXPECT_EQ(writer->RegisterXMPNamespace(uri, "Other"), 1);
    // A prefix that another namespace holds.
    EXPECT_EQ(writer->RegisterXMPNamespace("http://ns.example.com/registry-test/2.0/", "RegTest"), 1);
    EXPECT_EQ(writer->RegisterXMPNamespace("http://ns.adobe.com/tiff/1.0/", "tiff"), 0);
}

TEST_F(DNGWriterTest, IgnoresXmpOfUnregisteredNamespacesAndUnknownTypes)
{
    std::shared_ptr<IDNGWriter> writer = initialisedWriter();
    ASSERT_TRUE(writer);
    ASSERT_EQ(setPixels(*writer, 2, 2, PixelFormat::RGBA8), 0);
    EXPECT_EQ(writer->SetXMPData("http://ns.example.com/never-registered/", "Value", std::string("x")), 0);
    EXPECT_EQ(writer->SetXMPData(kGPano, "ProjectionType", 1.5), 0);
    EXPECT_EQ(writer->SetXMPData(kGPano, "Nested/Path", std::string("x")), 0);
    const std::string target = folder_.path("ignored.dng");
    ASSERT_EQ(writer->Write(target), 0);
    dng::DNGReader reader;
    ASSERT_TRUE(reader.open(target));
    const std::string xmp = reader.readXmp();
    EXPECT_EQ(xmp.find("never-registered"), std::string::npos);
    EXPECT_EQ(xmp.find("ProjectionType"), std::string::npos);
    EXPECT_EQ(xmp.find("Nested"), std::string::npos);
    EXPECT_NE(xmp.find("ReadoutTimer=\"123\""), std::string::npos);
}

struct XmpEditCase
{
    const char* label;
    std::string source;
    std::string expected_attribute; // name="value" as serialised
    std::string gone;               // text the edit removes
};

std::string describedCore(const std::string& declarations, const std::string& content)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\"" +
           declarations + ">" + content + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

TEST(XmpPacketTest, SetsSimplePropertiesOnTheFirstDescription)
{
    const std::string tiff = " xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";
    const XmpEditCase cases[] = {
        {"element form is replaced", describedCore(tiff, "<tiff:Model>Old</tiff:Model><tiff:Make/>"),
         "tiff:Model=\"New\"", "Old"},
        {"empty element is replaced", describedCore(tiff, "<tiff:Model/><tiff:Make>M</tiff:Make>"),
         "tiff:Model=\"New\"", "<tiff:Model/>"},
        {"source prefix is used", describedCore(" xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" t:Model=\"Old\"", ""),
         "t:Model=\"New\"", "Old"},
        {"taken prefix gets a suffix", describedCore(" xmlns:tiff=\"http://example.com/other/\"", ""),
         "tiff_1_:Model=\"New\"", "tiff:Model"},
        {"unparsable source starts afresh", "<x:xmpmeta><rdf:RDF>", "tiff:Model=\"New\"", "<x:xmpmeta><rdf:RDF>"},
    };
    for (const XmpEditCase& test : cases)
    {
        SCOPED_TRACE(test.label);
        XmpPacket packet = XmpPacket::parse(test.source);
        ASSERT_TRUE(packet.setProperty("http://ns.adobe.com/tiff/1.0/", "Model", "New"));
        const std::string text = packet.serialize();
        EXPECT_NE(text.find(test.expected_attribute), std::string::npos) << text;
        EXPECT_EQ(text.find(test.gone), std::string::npos) << text;
        EXPECT_EQ(packet.property("http://ns.adobe.com/tiff/1.0/", "Model"), "New");
        // The result is one well-formed packet that parses to the same value.
        EXPECT_EQ(XmpPacket::parse(text).property("http://ns.adobe.com/tiff/1.0/", "Model"), "New");
    }
}

} // namespace
