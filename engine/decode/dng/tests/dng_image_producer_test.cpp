#include "DNGCollectorProperty.h"
#include "DNGImageApi.h"
#include "DNGImageProducer.h"
#include "DngStillFixtures.h"
#include "LogCapture.h"
#include "TestDngWriter.h"
#include "TestFolder.h"
#include "TestXmp.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kGlRgba = 6408;
constexpr int kGlRgba16ui = 36214;

std::vector<uint8_t> expandedMask(const std::vector<uint8_t>& bits)
{
    std::vector<uint8_t> pixels;
    for (uint8_t byte : bits)
        for (int bit = 7; bit >= 0; --bit)
            pixels.push_back((byte >> bit) & 1 ? 255 : 0);
    return pixels;
}

std::vector<uint8_t> counting(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13);
    return bytes;
}

// The texture's pixel buffer bytes (B, G, R, A) turned into R, G, B, A.
std::vector<uint8_t> rgbaOfBgra(const std::vector<uint8_t>& bgra)
{
    std::vector<uint8_t> rgba(bgra.size());
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
    {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = bgra[i + 3];
    }
    return rgba;
}

std::vector<uint16_t> samplesOf(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

template <typename T>
std::vector<T> vectorOf(mlt_frame frame, const char* name)
{
    auto* vector = static_cast<std::vector<T>*>(mlt_properties_get_data(mlt_frame_properties(frame), name, nullptr));
    return vector ? *vector : std::vector<T>{T(-1)};
}

class DNGImageProducerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { DngStillFixtures::startEngine(); }

    void TearDown() override
    {
        for (mlt_frame frame : frames_)
            mlt_frame_close(frame);
        if (producer_)
            mlt_producer_close(producer_);
        if (profile_)
            mlt_profile_close(profile_);
    }

    mlt_producer open(const std::string& path, bool preview, bool export_dng)
    {
        profile_ = DngStillFixtures::profile(64, 32, preview, export_dng);
        producer_ = static_cast<mlt_producer>(producer_image_dng_init(profile_, mlt_service_producer_type, "dng",
                                                                      path.c_str()));
        return producer_;
    }

    mlt_frame frame(int view)
    {
        mlt_properties_set_int(mlt_producer_properties(producer_), "meta.media.video_index", view);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer_), &frame, 0);
        if (frame)
            frames_.push_back(frame);
        return frame;
    }

    // The frame's texture; its GL contents in contents and the pixel buffer's size.
    glsl_texture_s* image(mlt_frame frame, std::vector<uint8_t>* contents = nullptr, int* texels = nullptr)
    {
        int width = 0;
        int height = 0;
        glsl_texture_s* texture = DngStillFixtures::frameTexture(frame, width, height);
        if (texture && contents)
        {
            int buffer_width = 0;
            int buffer_height = 0;
            *contents = DngStillFixtures::readTexture(texture, buffer_width, buffer_height);
            if (texels)
                *texels = buffer_width;
        }
        return texture;
    }

    std::string writeCamera(TestCameraDng camera)
    {
        const std::string path = folder_.path("camera.dng");
        EXPECT_TRUE(DngStillFixtures::writeCamera(path, camera));
        return path;
    }

    TestCameraDng camera() const
    {
        TestCameraDng camera;
        camera.left_jpeg = left_jpeg_;
        camera.right_jpeg = right_jpeg_;
        camera.calibration = calibration_;
        camera.attitude = attitude_;
        return camera;
    }

    std::string writeExported(bool equirect, const std::string& model)
    {
        const std::string source = folder_.path("source.dng");
        const std::string exported = folder_.path("exported.dng");
        EXPECT_TRUE(DngStillFixtures::writeWriterSource(source, model));
        EXPECT_TRUE(DngStillFixtures::writeExported(exported, source, kExportWidth, kExportHeight, full_jpeg_, equirect));
        return exported;
    }

    // Rows of 3600 bytes make the writer cut this image into strips of 291 rows and a last
    // one of 9.
    static constexpr int kExportWidth = 600;
    static constexpr int kExportHeight = 300;

    TestFolder folder_;
    LogCapture log_;
    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
    std::vector<mlt_frame> frames_;
    const std::vector<uint8_t> left_jpeg_ = DngStillFixtures::quadrantJpeg(48, 32, 10);
    const std::vector<uint8_t> right_jpeg_ = DngStillFixtures::quadrantJpeg(48, 32, 90);
    const std::vector<uint8_t> full_jpeg_ = DngStillFixtures::quadrantJpeg(64, 32, 50);
    const std::vector<uint8_t> calibration_ = counting(1200, 3);
    const std::vector<uint8_t> attitude_ = counting(3216, 7);
};

TEST_F(DNGImageProducerTest, RefusesFilesItDoesNotServe)
{
    const std::string text = folder_.path("text.dng");
    DngStillFixtures::writeFile(text, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'n', 'g'});
    TestDng other;
    other.model = "Other Camera";
    other.xmp = TestXmp::packet({{"GPano:CaptureSoftware", "Camera"}});
    const std::string other_camera = folder_.path("other.dng");
    ASSERT_TRUE(TestDngWriter::write(other_camera, other));
    const std::string camera_path = writeCamera(camera());
    std::vector<uint8_t> bytes = DngStillFixtures::readFile(camera_path);
    bytes.resize(64);
    const std::string truncated = folder_.path("truncated.dng");
    DngStillFixtures::writeFile(truncated, bytes);
    TestCameraDng broken = camera();
    broken.left_jpeg = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::string broken_jpeg = folder_.path("broken.dng");
    ASSERT_TRUE(DngStillFixtures::writeCamera(broken_jpeg, broken));

    for (const std::string& path : {folder_.path("missing.dng"), text, other_camera, truncated, broken_jpeg})
    {
        mlt_profile profile = DngStillFixtures::profile(64, 32, true, false);
        EXPECT_EQ(producer_image_dng_init(profile, mlt_service_producer_type, "dng", path.c_str()), nullptr) << path;
        mlt_profile_close(profile);
    }
    EXPECT_TRUE(log_.has(MLT_LOG_ERROR, "[producer_dng_image:593]left jpeg is null"));
}

TEST_F(DNGImageProducerTest, DescribesADualFisheyeRawAtInit)
{
    const std::string path = writeCamera(camera());
    ASSERT_TRUE(open(path, true, false));
    mlt_properties properties = mlt_producer_properties(producer_);
    EXPECT_STREQ(mlt_properties_get(properties, "resource"), path.c_str());
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.preview.width"), 96);
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.preview.height"), 32);
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.raw.width"), 16);
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.raw.height"), 4);
    EXPECT_EQ(mlt_properties_get_int(properties, "is_dng_pano"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "is_dng"), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "sidedata.spherical"), 0);
    EXPECT_EQ(mlt_properties_get_int(properties, "producer_subtype"), 4);
    EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.video_count"), 2);
    EXPECT_EQ(mlt_properties_get_double(properties, "wrap_s"), 33071);
    const dng::ThumbnailInfo thumbnail = DNGImageApi::getDNGThumbnail(path);
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.thumbnail.width"), thumbnail.width);
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.thumbnail.height"), thumbnail.height);
    EXPECT_STREQ(mlt_properties_get(properties, "dng.thumbnail.img_format"), "jpeg");
    auto* data = static_cast<const uint8_t*>(mlt_properties_get_data(properties, "dng.thumbnail.data", nullptr));
    ASSERT_EQ(data != nullptr, !thumbnail.bytes.empty());
    if (data)
    {
        EXPECT_EQ(std::vector<uint8_t>(data, data + thumbnail.bytes.size()), thumbnail.bytes);
    }
}

TEST_F(DNGImageProducerTest, PreviewShowsTheLensJpegsAndCarriesTheCollector)
{
    const std::string path = writeCamera(camera());
    ASSERT_TRUE(open(path, true, false));
    mlt_frame left = frame(0);
    std::vector<uint8_t> contents;
    glsl_texture_s* texture = image(left, &contents);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->internal_format, kGlRgba);
    EXPECT_EQ(texture->width, 48);
    EXPECT_EQ(texture->height, 32);
    EXPECT_EQ(rgbaOfBgra(contents), DngStillFixtures::decodeJpeg(left_jpeg_).rgba);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer_), "width"), 48);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer_), "height"), 32);

    mlt_properties left_properties = mlt_frame_properties(left);
    auto* second = static_cast<glsl_texture_s*>(mlt_properties_get_data(left_properties, "lumo_texture_2", nullptr));
    ASSERT_NE(second, nullptr);
    int texels = 0;
    int rows = 0;
    EXPECT_EQ(rgbaOfBgra(DngStillFixtures::readTexture(second, texels, rows)),
              DngStillFixtures::decodeJpeg(right_jpeg_).rgba);
    EXPECT_EQ(mlt_properties_get_int(left_properties, "is_dng_pano"), 1);
    EXPECT_FALSE(mlt_properties_get_data(left_properties, "demosaic.cfa_pattern", nullptr));
    EXPECT_EQ(mlt_properties_get_int(left_properties, "disable_blend"), 0);
    EXPECT_FALSE(mlt_properties_get(mlt_profile_properties(profile_), "out_tex_format"));

    const std::shared_ptr<DNGMetaCollector> collector = DNGCollectorProperty::get(left_properties);
    ASSERT_TRUE(collector);
    EXPECT_EQ(collector->panoType, 1);
    EXPECT_EQ(collector->deviceType, 1);
    EXPECT_EQ(collector->sourcePath, path);
    EXPECT_FALSE(collector->dngExport);
    EXPECT_EQ(collector->srgbLeft, nullptr);
    EXPECT_EQ(collector->leftMask.mask, expandedMask(camera().left_mask));
    EXPECT_EQ(collector->rightMask.mask, expandedMask(camera().right_mask));
    EXPECT_EQ(collector->leftMask.width, 1920u);
    EXPECT_EQ(collector->rightMask.height, 1920u);
    EXPECT_EQ(collector->leftMask.channels, 1u);
    EXPECT_EQ(collector->captureMetadata.sensorWidth, 4000u);
    EXPECT_EQ(collector->captureMetadata.readoutTimer, 123u);
    EXPECT_EQ(0, std::memcmp(collector->cali.lenses[1].bytes_0, calibration_.data() + 600, 16));
    uint32_t first_word = 0;
    std::memcpy(&first_word, attitude_.data(), 4); // the file is little-endian, as is this machine
    EXPECT_EQ(collector->attitude.u32_0, first_word);

    mlt_frame right = frame(1);
    texture = image(right, &contents);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(rgbaOfBgra(contents), DngStillFixtures::decodeJpeg(right_jpeg_).rgba);
    EXPECT_FALSE(DNGCollectorProperty::has(mlt_frame_properties(right)));
    // Every later frame of the main view shares the one record.
    mlt_frame again = frame(0);
    image(again);
    EXPECT_EQ(DNGCollectorProperty::get(mlt_frame_properties(again)), collector);
}

TEST_F(DNGImageProducerTest, DngExportHandsOutPackedRawTexturesAndDemosaicKeys)
{
    ASSERT_TRUE(open(writeCamera(camera()), false, true));
    mlt_frame left = frame(0);
    std::vector<uint8_t> contents;
    int texels = 0;
    glsl_texture_s* texture = image(left, &contents, &texels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_profile_properties(profile_), "out_tex_format"), kGlRgba16ui);
    EXPECT_EQ(texture->internal_format, kGlRgba16ui);
    EXPECT_EQ(texture->width, 16);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texels, 4);
    const std::vector<uint16_t> samples = samplesOf(contents);
    ASSERT_EQ(samples.size(), 32u);
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 16; ++column)
            EXPECT_EQ(samples[row * 16 + column], TestImage::sampleAt(row, column)) << row << "," << column;

    mlt_properties properties = mlt_frame_properties(left);
    for (const char* key : {"disable_blend", "disable_normalize", "disable_csc"})
        EXPECT_EQ(mlt_properties_get_int(properties, key), 1) << key;
    EXPECT_EQ(vectorOf<uint8_t>(left, "demosaic.cfa_pattern"), (std::vector<uint8_t>{0, 1, 1, 2}));
    EXPECT_EQ(vectorOf<float>(left, "demosaic.awb1"), (std::vector<float>{0.5f, 1.0f, 0.75f}));
    EXPECT_EQ(vectorOf<float>(left, "demosaic.awb2"), (std::vector<float>{0.25f, 0.5f, 0.125f}));
    EXPECT_EQ(vectorOf<int32_t>(left, "demosaic.wl"), std::vector<int32_t>{4095});
    EXPECT_EQ(vectorOf<int32_t>(left, "demosaic.bl"), (std::vector<int32_t>{64, 64, 65, 64}));
    EXPECT_FALSE(mlt_properties_get(properties, "demosaic.dst_width"));

    const std::shared_ptr<DNGMetaCollector> collector = DNGCollectorProperty::get(properties);
    ASSERT_TRUE(collector);
    EXPECT_TRUE(collector->dngExport);
    ASSERT_NE(collector->srgbLeft, nullptr);
    EXPECT_EQ(collector->srgbLeft->internal_format, kGlRgba);
    EXPECT_FLOAT_EQ(collector->exposureCompensation, -0.5f);
    EXPECT_FLOAT_EQ(collector->rawMetadata.secExpoCompensation, 0.5f);

    auto* second = static_cast<glsl_texture_s*>(mlt_properties_get_data(properties, "lumo_texture_2", nullptr));
    mlt_frame right = frame(1);
    glsl_texture_s* right_texture = image(right, &contents);
    ASSERT_NE(right_texture, nullptr);
    EXPECT_EQ(right_texture, second);
    const std::vector<uint16_t> right_samples = samplesOf(contents);
    ASSERT_EQ(right_samples.size(), 32u);
    EXPECT_EQ(right_samples[0], TestImage::sampleAt(2, 0));
    EXPECT_EQ(right_samples[31], TestImage::sampleAt(3, 15));
}

struct ExportSizeCase
{
    int size;
    int destination; // 0: no key
};

TEST_F(DNGImageProducerTest, LooksTheOutputSizeUpInTheExportTables)
{
    ASSERT_TRUE(open(writeCamera(camera()), false, true));
    image(frame(0));
    const ExportSizeCase cases[] = {{7680, 7760}, {15360, 15520}, {3840, 0}, {7760, 0}};
    for (const ExportSizeCase& test : cases)
    {
        mlt_properties_set_int(mlt_producer_properties(producer_), "width", test.size);
        mlt_properties_set_int(mlt_producer_properties(producer_), "height", test.size);
        mlt_frame next = frame(0);
        image(next);
        mlt_properties properties = mlt_frame_properties(next);
        for (const char* key : {"demosaic.dst_width", "demosaic.dst_height"})
        {
            if (test.destination)
                EXPECT_EQ(mlt_properties_get_int(properties, key), test.destination) << test.size << key;
            else
                EXPECT_FALSE(mlt_properties_get(properties, key)) << test.size << key;
        }
    }
}

struct RawStripCase
{
    uint32_t width;
    uint32_t height;
    uint32_t strips;
    int texels; // 0: no raw texture
};

class DNGRawStripTest : public DNGImageProducerTest, public ::testing::WithParamInterface<RawStripCase>
{
};

TEST_P(DNGRawStripTest, PacksFourSamplesToATexelOfTheRecordedWidth)
{
    const RawStripCase& test = GetParam();
    TestCameraDng camera = this->camera();
    camera.raw_width = test.width;
    camera.raw_height = test.height;
    camera.strips = test.strips;
    ASSERT_TRUE(open(writeCamera(camera), false, true));
    std::vector<uint8_t> contents;
    int texels = 0;
    glsl_texture_s* texture = image(frame(0), &contents, &texels);
    if (test.texels == 0)
    {
        EXPECT_EQ(texture, nullptr);
        // The lens JPEG sizes the producer when there is no raw picture.
        EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer_), "width"), 48);
        return;
    }
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, int(test.width));
    EXPECT_EQ(texels, test.texels);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer_), "width"), int(test.width));
    const std::vector<uint16_t> samples = samplesOf(contents);
    const size_t last = size_t(test.texels) * 4 - 1;
    ASSERT_GT(samples.size(), last);
    EXPECT_EQ(samples[0], TestImage::sampleAt(0, 0));
    EXPECT_EQ(samples[last], static_cast<uint16_t>(TestImage::sampleAt(0, uint32_t(last))));
}

INSTANTIATE_TEST_SUITE_P(Strips, DNGRawStripTest,
                         ::testing::Values(RawStripCase{7680, 2, 2, 1920}, RawStripCase{35, 4, 2, 8},
                                           RawStripCase{16, 4, 1, 0}, RawStripCase{16, 6, 3, 0}));

TEST_F(DNGImageProducerTest, FirstRequestForTheSecondViewMakesNoCollector)
{
    ASSERT_TRUE(open(writeCamera(camera()), false, true));
    mlt_frame right = frame(1);
    EXPECT_NE(image(right), nullptr);
    EXPECT_FALSE(DNGCollectorProperty::has(mlt_frame_properties(right)));
    mlt_frame left = frame(0);
    EXPECT_NE(image(left), nullptr);
    EXPECT_TRUE(DNGCollectorProperty::has(mlt_frame_properties(left)));
    EXPECT_FALSE(DNGCollectorProperty::get(mlt_frame_properties(left)));
    EXPECT_EQ(vectorOf<float>(left, "demosaic.awb1"), std::vector<float>{});
    EXPECT_EQ(vectorOf<uint8_t>(left, "demosaic.cfa_pattern"), (std::vector<uint8_t>{0, 1, 1, 2}));
    mlt_frame right_again = frame(1);
    image(right_again);
    EXPECT_FALSE(DNGCollectorProperty::has(mlt_frame_properties(right_again)));
}

class DNGExportedProducerTest : public DNGImageProducerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DNGExportedProducerTest, PreviewShowsTheFullSizePreview)
{
    const bool equirect = GetParam();
    ASSERT_TRUE(open(writeExported(equirect, DngStillFixtures::cameraModel()), true, false));
    mlt_properties properties = mlt_producer_properties(producer_);
    EXPECT_EQ(mlt_properties_get_int(properties, "is_dng_pano"), 0);
    EXPECT_EQ(mlt_properties_get_int(properties, "sidedata.spherical"), equirect ? 1 : 0);
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.preview.width"), 64);
    EXPECT_EQ(mlt_properties_get_int(properties, "dng.raw.width"), kExportWidth);
    mlt_frame main = frame(0);
    std::vector<uint8_t> contents;
    glsl_texture_s* texture = image(main, &contents);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->internal_format, kGlRgba);
    EXPECT_EQ(rgbaOfBgra(contents), DngStillFixtures::decodeJpeg(full_jpeg_).rgba);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 64);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(main), "is_dng_pano"), 0);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(main), "input_cylinder_image"), 0);
    EXPECT_FALSE(DNGCollectorProperty::has(mlt_frame_properties(main)));
}

TEST_P(DNGExportedProducerTest, DngExportHandsOutTheLinearImageAsRgba16)
{
    const bool equirect = GetParam();
    const std::string path = writeExported(equirect, DngStillFixtures::cameraModel());
    ASSERT_TRUE(open(path, false, true));
    mlt_frame main = frame(0);
    std::vector<uint8_t> contents;
    int texels = 0;
    glsl_texture_s* texture = image(main, &contents, &texels);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->internal_format, kGlRgba16ui);
    EXPECT_EQ(texels, kExportWidth);
    // All strips' rows and no more: the last strip is a short one.
    EXPECT_EQ(texture->height, kExportHeight);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer_), "height"), kExportHeight);
    EXPECT_EQ(mlt_properties_get_int(mlt_profile_properties(profile_), "out_tex_format"), kGlRgba16ui);
    const std::vector<uint16_t> samples = samplesOf(contents);
    ASSERT_EQ(samples.size(), size_t(kExportWidth) * kExportHeight * 4);
    for (int y = 0; y < kExportHeight; y += 7)
        for (int x = 0; x < kExportWidth; x += 13)
            for (int c = 0; c < 4; ++c)
            {
                const uint16_t expected = c == 3 ? 65535 : DngStillFixtures::rgba16Sample(x, y, c);
                ASSERT_EQ(samples[(size_t(y) * kExportWidth + x) * 4 + c], expected) << x << "," << y << "," << c;
            }
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(main), "is_dng_pano"), 1);
    const std::shared_ptr<DNGMetaCollector> collector = DNGCollectorProperty::get(mlt_frame_properties(main));
    ASSERT_TRUE(collector);
    EXPECT_EQ(collector->panoType, equirect ? 3 : 2);
    EXPECT_EQ(collector->deviceType, 1);
    EXPECT_EQ(collector->sourcePath, path);
    EXPECT_TRUE(collector->dngExport);
    // The mode is known from the first image request on.
    mlt_frame next = frame(0);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(next), "disable_csc"), 1);
    EXPECT_EQ(image(next), texture);
}

INSTANTIATE_TEST_SUITE_P(Projections, DNGExportedProducerTest, ::testing::Bool());

TEST_F(DNGImageProducerTest, ExportedDngOfAnotherCameraGivesNoImage)
{
    ASSERT_TRUE(open(writeExported(true, "Other Camera"), true, false));
    int width = 0;
    int height = 0;
    int result = -1;
    EXPECT_EQ(DngStillFixtures::frameTexture(frame(0), width, height, &result), nullptr);
    EXPECT_EQ(result, 0);
}

} // namespace
