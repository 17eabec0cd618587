#include "DNGBufferParser.h"
#include "DNGImageApi.h"
#include "DNGReader.h"
#include "JpegProbe.h"
#include "LogCapture.h"
#include "MakerNoteBuilder.h"
#include "ProductName.h"
#include "TestDngWriter.h"
#include "TestFolder.h"
#include "TestXmp.h"
#include "mlt_log.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using dng::CustomTagData;
using dng::DNGPanoType;
using dng::DNGReader;
using dng::ImageType;

constexpr uint16_t kTypeByte = 1;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeUndefined = 7;
constexpr uint16_t kInlineTag = 0x0001;

std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// An identifier the product table maps to the dual-fisheye camera.
std::string cameraModel()
{
    for (const auto& [identifier, code] : ProductName::deviceNameDict())
    {
        if (code == ProductName::kProductCode360Camera)
            return identifier;
    }
    return {};
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The payloads the camera file carries in its maker note.
struct CameraPayloads
{
    std::vector<uint8_t> left_jpeg = pattern(300, 0x11);
    std::vector<uint8_t> left_mask = {0xA5, 0x0F, 0x80, 0x00, 0xFF, 0x3C};
    std::vector<uint8_t> calibration = pattern(DNGBufferParser::kPanoCalibrationSize, 0x21);
    std::vector<uint8_t> attitude = pattern(DNGBufferParser::kDeviceAttitudeSize, 0x31);
};

MakerNoteBuilder cameraMakerNote(bool big_endian, const CameraPayloads& payloads)
{
    MakerNoteBuilder note(big_endian, false);
    note.add(dng::kTagLeftLensJpeg, kTypeUndefined, 300, payloads.left_jpeg)
        .add(dng::kTagLeftLensMask, kTypeByte, 6, payloads.left_mask)
        .add(dng::kTagPanoCalibration, kTypeUndefined, 1200, payloads.calibration)
        .add(dng::kTagDeviceAttitude, kTypeUndefined, 3216, payloads.attitude)
        .addRaw(kInlineTag, kTypeLong, 1, 0x12345678);
    return note;
}

TestImage rgbThumbnail()
{
    TestImage image;
    image.width = 4;
    image.height = 4;
    image.samples_per_pixel = 3;
    image.photometric = PHOTOMETRIC_RGB;
    image.subfile_type = FILETYPE_REDUCEDIMAGE;
    return image;
}

// The shape of a camera DNG: an RGB thumbnail in IFD 0, the raw CFA image, a reduced JPEG
// preview and the full-size JPEG preview as SubIFDs.
TestDng cameraDng(bool big_endian)
{
    TestDng dng;
    dng.big_endian = big_endian;
    dng.main = rgbThumbnail();
    dng.model = cameraModel();
    dng.xmp = TestXmp::packet({{"Qelt:SensorWidth", "4000"}});
    dng.as_shot_neutral = {0.5f, 1.0f, 0.75f};
    dng.exposure_bias = -0.5f;
    TestImage raw = TestImage::rawCfa(6, 8, 3);
    raw.black_level = {64.9f, 64.0f, 65.0f, 64.0f};
    raw.white_level = {4095};
    dng.sub_images = {raw, TestImage::jpegPreview(16, 16, "medium"), TestImage::jpegPreview(32, 16, "full size")};
    return dng;
}

std::vector<uint8_t> expandedMask(const std::vector<uint8_t>& bits)
{
    std::vector<uint8_t> pixels;
    for (uint8_t byte : bits)
    {
        for (int bit = 7; bit >= 0; --bit)
            pixels.push_back((byte >> bit) & 1 ? 255 : 0);
    }
    return pixels;
}

uint16_t sampleOf(const dng::RawStripData& strip, size_t index)
{
    uint16_t sample = 0;
    std::memcpy(&sample, strip.bytes.get() + 2 * index, 2);
    return sample;
}

class DNGReaderTest : public ::testing::Test
{
protected:
    std::string write(TestDng dng, const MakerNoteBuilder* note = nullptr, const std::string& name = "test.dng")
    {
        const std::string path = folder_.path(name);
        if (note)
        {
            dng.exif = true;
            dng.maker_note = note->bytes();
        }
        EXPECT_TRUE(TestDngWriter::write(path, dng));
        if (note)
        {
            EXPECT_TRUE(note->patch(path));
        }
        return path;
    }

    std::string writeCamera(bool big_endian)
    {
        const MakerNoteBuilder note = cameraMakerNote(big_endian, payloads_);
        return write(cameraDng(big_endian), &note);
    }

    TestFolder folder_;
    LogCapture log_;
    CameraPayloads payloads_;
};

class DNGReaderByteOrderTest : public DNGReaderTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DNGReaderByteOrderTest, ReadsEveryPartOfACameraFile)
{
    const bool big_endian = GetParam();
    DNGReader reader;
    ASSERT_TRUE(reader.open(writeCamera(big_endian)));
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.isBigEdian(), big_endian);
    EXPECT_EQ(reader.deviceType(), dng::DeviceType::DualFisheyeCamera);
    EXPECT_EQ(reader.getDNGPanoType(), DNGPanoType::DualFisheyeRaw);
    EXPECT_EQ(reader.readXmp(), cameraDng(big_endian).xmp);

    const CustomTagData jpeg = reader.readCustomTag(dng::kTagLeftLensJpeg);
    EXPECT_EQ(jpeg.tag, dng::kTagLeftLensJpeg);
    EXPECT_EQ(jpeg.kind, CustomTagData::kKindJpeg);
    EXPECT_EQ(jpeg.payload, payloads_.left_jpeg);
    const CustomTagData mask = reader.readCustomTag(dng::kTagLeftLensMask);
    EXPECT_EQ(mask.kind, CustomTagData::kKindBinary);
    EXPECT_EQ(mask.payload, expandedMask(payloads_.left_mask));
    EXPECT_EQ(reader.readCustomTag(dng::kTagPanoCalibration).payload, payloads_.calibration);
    EXPECT_EQ(reader.readCustomTag(dng::kTagDeviceAttitude).payload, payloads_.attitude);
    const CustomTagData inline_value = reader.readCustomTag(kInlineTag);
    EXPECT_EQ(inline_value.tag, kInlineTag);
    EXPECT_EQ(inline_value.kind, CustomTagData::kKindBinary);
    EXPECT_TRUE(inline_value.payload.empty());
    const CustomTagData absent = reader.readCustomTag(dng::kTagRightLensJpeg);
    EXPECT_EQ(absent.tag, 0);
    EXPECT_EQ(absent.kind, CustomTagData::kKindAbsent);

    EXPECT_EQ(reader.readCFA(), (std::vector<uint8_t>{0, 1, 1, 2}));
    EXPECT_EQ(reader.readBlackLevel(), (std::vector<int32_t>{64, 64, 65, 64}));
    EXPECT_EQ(reader.readWhiteLevel(), (std::vector<int32_t>{4095}));
    EXPECT_EQ(reader.readAsShotNeutral(), (std::vector<float>{0.5f, 1.0f, 0.75f}));
    EXPECT_FLOAT_EQ(reader.readExposureCompensation(), -0.5f);
    EXPECT_EQ(reader.readRawSize(0), std::make_pair(4u, 4u));
    EXPECT_EQ(reader.readRawSize(0, 0), std::make_pair(6u, 8u));
    EXPECT_EQ(reader.readRawSize(0, 2), std::make_pair(32u, 16u));
    EXPECT_EQ(log_.errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, DNGReaderByteOrderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("BigEndian") : std::string("LittleEndian");
                         });

TEST_F(DNGReaderTest, DecodesRawStripsWithTheirRows)
{
    DNGReader reader;
    ASSERT_TRUE(reader.open(writeCamera(false)));
    const std::vector<dng::RawStripData> strips = reader.readRawStrips(0, 0);
    ASSERT_EQ(strips.size(), 3u);
    const uint32_t expected_rows[] = {3, 3, 2};
    for (uint32_t s = 0; s < strips.size(); ++s)
    {
        SCOPED_TRACE(s);
        const dng::RawStripData& strip = strips[s];
        EXPECT_EQ(strip.width, 6u);
        EXPECT_EQ(strip.rows, expected_rows[s]);
        EXPECT_EQ(strip.kind, dng::RawStripData::kKindCFA);
        ASSERT_EQ(strip.size, 6u * 3u * 2u);
        for (uint32_t row = 0; row < 3; ++row)
        {
            for (uint32_t column = 0; column < 6; ++column)
            {
                // Rows past the image's end stay zero.
                const uint32_t image_row = s * 3 + row;
                const uint16_t expected = row < strip.rows ? TestImage::sampleAt(image_row, column) : 0;
                EXPECT_EQ(sampleOf(strip, row * 6 + column), expected);
            }
        }
    }
    EXPECT_TRUE(log_.has(MLT_LOG_DEBUG, "[dng-debug] SubIFD 0 size = 6 x 8, BitsPerSample=16, SamplesPerPixel=1, "
                                        "RowsPerStrip=3, photometric=32803"));
    EXPECT_TRUE(log_.has(MLT_LOG_DEBUG, "[dng-debug] stripCount=3"));

    const std::vector<dng::RawStripData> main = reader.readRawStrips(0);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].kind, dng::RawStripData::kKindOther);
    EXPECT_EQ(main[0].size, 4u * 4u * 3u);
}

TEST_F(DNGReaderTest, FindsPreviewsAsDecodableJpegs)
{
    DNGReader reader;
    ASSERT_TRUE(reader.open(writeCamera(false)));
    struct Case
    {
        ImageType type;
        int32_t index;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {{ImageType::Thumbnail, 1, 16, 16}, {ImageType::FullSizePreview, 2, 32, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        const dng::ThumbnailInfo info = reader.readThumbnail(c.type);
        EXPECT_EQ(info.index, c.index);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.format, "jpeg");
        const JpegProbe::Result decoded = JpegProbe::decode(info.bytes);
        EXPECT_TRUE(decoded.decoded);
        EXPECT_EQ(decoded.width, static_cast<uint32_t>(c.width));
        EXPECT_EQ(decoded.height, static_cast<uint32_t>(c.height));
    }
    // The walk over the previews leaves the reader where it was.
    EXPECT_EQ(reader.readAsShotNeutral(), (std::vector<float>{0.5f, 1.0f, 0.75f}));
    EXPECT_EQ(log_.errorCount(), 0);
}

TEST_F(DNGReaderTest, FullSizePreviewNeedsItsSettingsName)
{
    TestDng dng = cameraDng(false);
    dng.sub_images = {TestImage::rawCfa(6, 8, 8), TestImage::jpegPreview(16, 16, "medium"),
                      TestImage::jpegPreview(16, 16, std::nullopt)};
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    const dng::ThumbnailInfo info = reader.readThumbnail(ImageType::FullSizePreview);
    EXPECT_TRUE(info.bytes.empty());
    EXPECT_EQ(info.index, 2); // the last directory looked at
    EXPECT_EQ(log_.errorCount(), 0);
    EXPECT_FALSE(reader.readThumbnail(ImageType::Thumbnail).bytes.empty());
}

TEST_F(DNGReaderTest, PrefersThePhotoshopThumbnail)
{
    const std::vector<uint8_t> jpeg = pattern(41, 0x42);
    TestDng dng = cameraDng(false);
    dng.photoshop = TestDngWriter::photoshopBlock(1005, "abc", pattern(5, 1));
    const std::vector<uint8_t> thumbnail =
        TestDngWriter::photoshopBlock(1036, "", TestDngWriter::thumbnailResource(1, 160, 120, jpeg));
    dng.photoshop.insert(dng.photoshop.end(), thumbnail.begin(), thumbnail.end());
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    const dng::ThumbnailInfo info = reader.readThumbnail(ImageType::Thumbnail);
    EXPECT_EQ(info.index, 0);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 120);
    EXPECT_EQ(info.bytes, jpeg);
    // Previews never come from the Photoshop resources.
    EXPECT_EQ(reader.readThumbnail(ImageType::FullSizePreview).index, 2);

    // The thumbnail comes from the current directory, so every read that walks other
    // directories (sub-directories, the EXIF directory) must return to it.
    const std::function<void()> walks[] = {
        [&] { reader.readCFA(); },
        [&] { reader.readBlackLevel(); },
        [&] { reader.readWhiteLevel(); },
        [&] { reader.readExposureCompensation(); },
        [&] { reader.readAsShotNeutral(); },
        [&] { reader.readThumbnail(ImageType::FullSizePreview); },
        [&] { reader.readRawSize(0, 1); },
        [&] { reader.readRawStrips(0, 0); },
        [&] { reader.readXmp(); },
    };
    for (size_t i = 0; i < std::size(walks); ++i)
    {
        SCOPED_TRACE(i);
        walks[i]();
        EXPECT_EQ(reader.readThumbnail(ImageType::Thumbnail).bytes, jpeg);
    }
}

TEST_F(DNGReaderTest, TruncatesLevelsTowardZero)
{
    TestDng dng = cameraDng(false);
    dng.sub_images[0].black_level = {3.0e9f, 2.9f, 0.5f};
    dng.sub_images[0].white_level = {4000000000u, 16383};
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    EXPECT_EQ(reader.readBlackLevel(), (std::vector<int32_t>{2147483647, 2, 0}));
    EXPECT_EQ(reader.readWhiteLevel(), (std::vector<int32_t>{2147483647, 16383}));
}

TEST_F(DNGReaderTest, FallsBackToPreviewsWhenThePhotoshopThumbnailIsNotJpeg)
{
    TestDng dng = cameraDng(false);
    dng.photoshop = TestDngWriter::photoshopBlock(1036, "", TestDngWriter::thumbnailResource(2, 8, 8, pattern(9, 3)));
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    const dng::ThumbnailInfo info = reader.readThumbnail(ImageType::Thumbnail);
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] JPEG (format = 2)"));
    EXPECT_EQ(info.index, 1);
    EXPECT_TRUE(JpegProbe::decode(info.bytes).decoded);
}

struct PanoCase
{
    const char* name;
    TestXmp::Attributes attributes;
    bool camera_model;
    DNGPanoType expected;
};

void PrintTo(const PanoCase& c, std::ostream* out)
{
    *out << c.name;
}

class DNGPanoTypeTest : public DNGReaderTest, public ::testing::WithParamInterface<PanoCase>
{
};

TEST_P(DNGPanoTypeTest, ClassifiesByGPanoAttributesAndModel)
{
    TestDng dng = cameraDng(false);
    dng.model = GetParam().camera_model ? cameraModel() : std::string("Other Camera");
    dng.xmp = GetParam().attributes.empty() ? std::string() : TestXmp::packet(GetParam().attributes);
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    EXPECT_EQ(reader.getDNGPanoType(), GetParam().expected);
    EXPECT_EQ(DNGImageApi::getPanoDNGType(folder_.path("test.dng")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DNGPanoTypeTest,
    ::testing::Values(
        PanoCase{"ExportedEquirect",
                 {{"GPano:CaptureSoftware", "GPanoExport"}, {"GPano:ProjectionType", "equirectangular"}},
                 false,
                 DNGPanoType::ExportedEquirect},
        PanoCase{"ExportedEquirectFromCamera",
                 {{"GPano:CaptureSoftware", "GPanoExport"}, {"GPano:ProjectionType", "equirectangular"}},
                 true,
                 DNGPanoType::ExportedEquirect},
        PanoCase{"ExportedFlat",
                 {{"GPano:CaptureSoftware", "GPanoExport"}, {"GPano:ProjectionType", "cylindrical"}},
                 true,
                 DNGPanoType::ExportedFlat},
        PanoCase{"OtherPrefix", {{"Qelt:CaptureSoftware", "GPanoExport"}}, false, DNGPanoType::ExportedFlat},
        PanoCase{"OtherSoftware", {{"GPano:CaptureSoftware", "Editor"}}, true, DNGPanoType::DualFisheyeRaw},
        PanoCase{"CaseMatters", {{"GPano:CaptureSoftware", "gpanoexport"}}, false, DNGPanoType::None},
        PanoCase{"CameraWithoutXmp", {}, true, DNGPanoType::DualFisheyeRaw},
        PanoCase{"OtherWithoutXmp", {}, false, DNGPanoType::None}),
    [](const ::testing::TestParamInfo<PanoCase>& info) { return std::string(info.param.name); });

TEST_F(DNGReaderTest, CachesXmpAndPanoTypeAcrossClose)
{
    TestDng dng = cameraDng(false);
    dng.xmp = TestXmp::packet({{"GPano:CaptureSoftware", "GPanoExport"}});
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    EXPECT_TRUE(reader.open(folder_.path("missing.dng"))); // already open
    EXPECT_EQ(reader.getDNGPanoType(), DNGPanoType::ExportedFlat);
    reader.close();
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.readXmp(), dng.xmp);
    EXPECT_EQ(reader.getDNGPanoType(), DNGPanoType::ExportedFlat);
    EXPECT_EQ(reader.deviceType(), dng::DeviceType::Unknown);
}

TEST_F(DNGReaderTest, ClosedReaderGivesDefaults)
{
    DNGReader reader;
    EXPECT_FALSE(reader.open(folder_.path("missing.dng")));
    writeFile(folder_.path("garbage.dng"), pattern(64, 9));
    EXPECT_FALSE(reader.open(folder_.path("garbage.dng")));
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.deviceType(), dng::DeviceType::Unknown);
    EXPECT_FALSE(reader.isBigEdian());
    EXPECT_EQ(reader.getDNGPanoType(), DNGPanoType::None);
    EXPECT_EQ(reader.readXmp(), "");
    EXPECT_EQ(reader.readCustomTag(dng::kTagLeftLensJpeg).kind, CustomTagData::kKindAbsent);
    EXPECT_TRUE(reader.readThumbnail(ImageType::Thumbnail).bytes.empty());
    EXPECT_EQ(reader.readRawSize(0), std::make_pair(0u, 0u));
    EXPECT_TRUE(reader.readRawStrips(0).empty());
    EXPECT_TRUE(reader.readCFA().empty());
    EXPECT_TRUE(reader.readBlackLevel().empty());
    EXPECT_TRUE(reader.readWhiteLevel().empty());
    EXPECT_FLOAT_EQ(reader.readExposureCompensation(), 0.0f);
    log_.clear();
    EXPECT_EQ(reader.readAsShotNeutral(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(log_.errorCount(), 0);
}

TEST_F(DNGReaderTest, MissingTagsGiveDefaultsWithTheirMessages)
{
    TestDng dng;
    dng.main = rgbThumbnail();
    dng.exif = true; // without exposure bias
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    EXPECT_EQ(reader.deviceType(), dng::DeviceType::Unknown);
    EXPECT_EQ(reader.readAsShotNeutral(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] No TIFFTAG_ASSHOTNEUTRAL in this file"));
    EXPECT_FLOAT_EQ(reader.readExposureCompensation(), 0.0f);
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] No TIFFTAG_EP_EXPOSUREBIASVALUE in this file"));
    EXPECT_TRUE(reader.readCFA().empty());
    EXPECT_TRUE(reader.readBlackLevel().empty());
    EXPECT_TRUE(reader.readCustomTag(dng::kTagPanoCalibration).payload.empty());
    EXPECT_EQ(reader.readXmp(), "");
    const dng::ThumbnailInfo thumbnail = reader.readThumbnail(ImageType::Thumbnail);
    EXPECT_TRUE(thumbnail.bytes.empty());
    EXPECT_EQ(thumbnail.index, -1); // IFD 0 was looked at; it is not a JPEG

    EXPECT_EQ(reader.readRawSize(0, 0), std::make_pair(0u, 0u));
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] No SubIFDs in this file"));
    EXPECT_EQ(reader.readRawSize(1), std::make_pair(0u, 0u));
}

TEST_F(DNGReaderTest, ExposureCompensationNeedsAnExifDirectory)
{
    TestDng dng;
    dng.main = rgbThumbnail();
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    EXPECT_FLOAT_EQ(reader.readExposureCompensation(), 0.0f);
    EXPECT_EQ(log_.errorCount(), 0);
}

TEST_F(DNGReaderTest, RejectsSubIfdIndicesOutsideTheList)
{
    TestDng dng = cameraDng(false);
    dng.sub_images.resize(2);
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng)));
    for (int index : {2, -1})
    {
        log_.clear();
        EXPECT_EQ(reader.readRawSize(0, index), std::make_pair(0u, 0u));
        EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] SubIFD index out of range"));
        EXPECT_TRUE(reader.readRawStrips(0, index).empty());
    }
    // The reader is back on IFD 0 and still reads the raw image.
    EXPECT_EQ(reader.readRawSize(0, 0), std::make_pair(6u, 8u));
}

TEST_F(DNGReaderTest, ReadsTheMakerNoteBehindANikonHeader)
{
    const std::vector<uint8_t> payload = pattern(40, 0x77);
    MakerNoteBuilder note(true, true);
    note.add(dng::kTagRightLensJpeg, kTypeUndefined, 40, payload);
    TestDng dng = cameraDng(true);
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(dng, &note)));
    const CustomTagData data = reader.readCustomTag(dng::kTagRightLensJpeg);
    EXPECT_EQ(data.kind, CustomTagData::kKindJpeg);
    EXPECT_EQ(data.payload, payload);
}

TEST_F(DNGReaderTest, ExpandsAFullSizeLensMask)
{
    constexpr size_t kMaskBytes = 1920 * 1920 / 8;
    std::vector<uint8_t> bits(kMaskBytes);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<uint8_t>(i % 3 == 0 ? 0x81 : i);
    MakerNoteBuilder note(false, false);
    note.add(dng::kTagRightLensMask, kTypeUndefined, kMaskBytes, bits);
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(cameraDng(false), &note)));
    const CustomTagData mask = reader.readCustomTag(dng::kTagRightLensMask);
    ASSERT_EQ(mask.payload.size(), 3686400u);
    EXPECT_EQ(mask.payload, expandedMask(bits));
}

TEST_F(DNGReaderTest, KeepsAMakerNotePayloadCutShortByTheEndOfTheFile)
{
    const std::vector<uint8_t> tail = pattern(10, 0x55);
    MakerNoteBuilder note(false, false);
    // Claims 100 values but only ten bytes follow in the file.
    note.add(dng::kTagPanoCalibration, kTypeLong, 100, tail);
    DNGReader reader;
    ASSERT_TRUE(reader.open(write(cameraDng(false), &note)));
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] makrnote read 4109 eof"));
    const CustomTagData data = reader.readCustomTag(dng::kTagPanoCalibration);
    EXPECT_EQ(data.tag, dng::kTagPanoCalibration);
    EXPECT_EQ(data.payload, tail);
    pano_cali_info record{};
    EXPECT_EQ(DNGBufferParser::parse_pano_cali_info(data.payload.data(), data.payload.size(),
                                                    DNGBufferParser::Endian::Little, record),
              DNGBufferParser::ReadError::PastEnd);
}

// Moves one strip of a directory to an offset past the end of the file.
void breakStrip(const std::string& path, int sub_directory, uint32_t strip)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t count = 0;
    uint64_t* offsets = nullptr;
    ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets), 1);
    ASSERT_EQ(TIFFSetSubDirectory(tiff, offsets[sub_directory]), 1);
    std::vector<uint32_t> strips;
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff); ++s)
        strips.push_back(static_cast<uint32_t>(TIFFGetStrileOffset(tiff, s)));
    TIFFClose(tiff);
    // Little-endian files: a single offset sits in its entry (tag 273, LONG, count 1), several
    // in an array of their own.
    std::vector<uint8_t> needle;
    if (strips.size() == 1)
        needle = {0x11, 0x01, 4, 0, 1, 0, 0, 0};
    const size_t value_at = needle.size() + strip * 4;
    for (uint32_t value : strips)
        needle.insert(needle.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                     static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
    std::vector<uint8_t> file = readFile(path);
    const auto found = std::search(file.begin(), file.end(), needle.begin(), needle.end());
    ASSERT_NE(found, file.end());
    const size_t at = static_cast<size_t>(found - file.begin()) + value_at;
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 4), 0xF0);
    writeFile(path, file);
}

TEST_F(DNGReaderTest, LeavesOutAStripThatCannotBeRead)
{
    const std::string path = write(cameraDng(false));
    breakStrip(path, 0, 1);
    DNGReader reader;
    ASSERT_TRUE(reader.open(path));
    const std::vector<dng::RawStripData> strips = reader.readRawStrips(0, 0);
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] Failed to read strip 1"));
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].rows, 3u);
    EXPECT_EQ(strips[1].rows, 2u);
}

TEST_F(DNGReaderTest, ReportsAPreviewWhoseDataIsMissing)
{
    const std::string path = write(cameraDng(false));
    breakStrip(path, 2, 0);
    DNGReader reader;
    ASSERT_TRUE(reader.open(path));
    const dng::ThumbnailInfo info = reader.readThumbnail(ImageType::FullSizePreview);
    EXPECT_TRUE(info.bytes.empty());
    EXPECT_EQ(info.index, 2);
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[dng-error] extractJpegThumbnailData failed"));
}

TEST_F(DNGReaderTest, ImageApiOpensItsOwnReader)
{
    const std::string path = writeCamera(false);
    const dng::ThumbnailInfo info = DNGImageApi::getDNGThumbnail(path);
    EXPECT_EQ(info.index, 1);
    EXPECT_TRUE(JpegProbe::decode(info.bytes).decoded);
    EXPECT_EQ(DNGImageApi::getPanoDNGType(path), DNGPanoType::DualFisheyeRaw);

    const dng::ThumbnailInfo missing = DNGImageApi::getDNGThumbnail(folder_.path("missing.dng"));
    EXPECT_EQ(missing.index, 0);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.height, 0);
    EXPECT_EQ(missing.format, "jpeg");
    EXPECT_TRUE(missing.bytes.empty());
    EXPECT_EQ(DNGImageApi::getPanoDNGType(folder_.path("missing.dng")), DNGPanoType::None);
}

} // namespace
