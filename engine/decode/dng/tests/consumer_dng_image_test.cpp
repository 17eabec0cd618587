#include "ConsumerDNGImage.h"
#include "DNGImageProducer.h"
#include "DNGReader.h"
#include "DNGRgba16Scaler.h"
#include "DNGSrgbImageLoader.h"
#include "DNGUtil.h"
#include "DngStillFixtures.h"
#include "JpegProbe.h"
#include "LogCapture.h"
#include "TestFolder.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <set>
#include <thread>

namespace {

using dng::DNGPanoType;

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

std::vector<uint16_t> rawSamples(dng::DNGReader& reader)
{
    std::vector<uint8_t> bytes;
    // A short last strip is read into a buffer of full strip size.
    for (const dng::RawStripData& strip : reader.readRawStrips(0, 0))
        bytes.insert(bytes.end(), strip.bytes.get(), strip.bytes.get() + size_t(strip.rows) * strip.width * 6);
    std::vector<uint16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

class ConsumerDNGImageTest : public ::testing::Test
{
protected:
    // Rows of 604 pixels do not fill whole 64-byte lines: the pixel buffer pads them.
    static constexpr int kWidth = 604;
    static constexpr int kHeight = 300;

    static void SetUpTestSuite() { DngStillFixtures::startEngine(); }

    void SetUp() override
    {
        DngStillFixtures::writeFile(srgb_, srgb_jpeg_);
        ASSERT_TRUE(DngStillFixtures::writeWriterSource(source_, DngStillFixtures::cameraModel()));
    }

    std::string exported(const std::string& model = DngStillFixtures::cameraModel())
    {
        const std::string path = folder_.path("exported.dng");
        const std::string source = folder_.path("source-" + std::to_string(model.size()) + ".dng");
        EXPECT_TRUE(DngStillFixtures::writeWriterSource(source, model));
        EXPECT_TRUE(DngStillFixtures::writeExported(path, source, kWidth, kHeight, srgb_jpeg_, false));
        return path;
    }

    // Runs the consumer on a DNG producer of the file until its worker has ended and given
    // back its reference.
    void run(const std::string& dng, int width, int height, const std::function<void(mlt_properties)>& configure,
             const std::string& target = {})
    {
        const std::string path = target.empty() ? target_ : target;
        mlt_profile profile = DngStillFixtures::profile(width, height, true, false);
        auto producer = static_cast<mlt_producer>(
            producer_image_dng_init(profile, mlt_service_producer_type, "dng", dng.c_str()));
        auto consumer = static_cast<mlt_consumer>(
            consumer_dng_image_init(profile, mlt_service_consumer_type, "dng", path.c_str()));
        ASSERT_TRUE(producer && consumer);
        mlt_properties properties = mlt_consumer_properties(consumer);
        EXPECT_EQ(profile->is_preview, 0);
        EXPECT_EQ(mlt_properties_get_int(mlt_profile_properties(profile), "consumer_export_dng"), 1);
        EXPECT_STREQ(mlt_properties_get(mlt_profile_properties(profile), "target"), path.c_str());
        configure(properties);
        mlt_consumer_connect(consumer, mlt_producer_service(producer));
        mlt_events_listen(properties, this, "consumer-thread-stopped", reinterpret_cast<mlt_listener>(noteOutcome));
        mlt_event stopped = mlt_events_setup_wait_for(properties, "consumer-stopped");
        EXPECT_EQ(mlt_consumer_start(consumer), 0);
        mlt_events_wait_for(properties, stopped);
        mlt_events_close_wait_for(properties, stopped);
        // Only the worker's final close is left; once it is through, the test's close is the last.
        while (mlt_properties_ref_count(properties) > 1)
            std::this_thread::yield();
        EXPECT_EQ(mlt_properties_get_int(properties, "running"), 0);
        mlt_consumer_close(consumer);
        mlt_producer_close(producer);
        mlt_profile_close(profile);
    }

    // What the host reads when the worker reports its end.
    static void noteOutcome(mlt_properties owner, ConsumerDNGImageTest* self)
    {
        self->result_ = mlt_properties_get_int(owner, "_result");
        const char* error = static_cast<const char*>(mlt_properties_get_data(owner, "error", nullptr));
        self->error_ = error ? error : "";
    }

    std::function<void(mlt_properties)> withSrgb(int spherical)
    {
        return [this, spherical](mlt_properties properties) {
            mlt_properties_set(properties, "dng_srgb_path", srgb_.c_str());
            mlt_properties_set_int(properties, "thumb_width", 32);
            mlt_properties_set_int(properties, "thumb_height", 16);
            mlt_properties_set_int(properties, "need_write_spherical_info", spherical);
        };
    }

    int result_ = -1;
    std::string error_;
    TestFolder folder_;
    LogCapture log_;
    const std::string source_ = folder_.path("source.dng");
    const std::string srgb_ = folder_.path("render.jpg");
    const std::string target_ = folder_.path("still.dng");
    const std::vector<uint8_t> srgb_jpeg_ = DngStillFixtures::quadrantJpeg(64, 32, 120);
};

struct ProjectionCase
{
    int spherical;
    DNGPanoType read_back;
    const char* projection;
};

void PrintTo(const ProjectionCase& test, std::ostream* out)
{
    *out << "spherical " << test.spherical;
}

class ConsumerDNGProjectionTest : public ConsumerDNGImageTest, public ::testing::WithParamInterface<ProjectionCase>
{
};

TEST_P(ConsumerDNGProjectionTest, WritesTheRenderedFrameReadableAsAnExportedDng)
{
    const ProjectionCase& test = GetParam();
    run(exported(), kWidth, kHeight, withSrgb(test.spherical));
    EXPECT_EQ(result_, 0) << error_;
    EXPECT_EQ(error_, "");
    dng::DNGReader reader;
    ASSERT_TRUE(reader.open(target_));
    EXPECT_EQ(reader.getDNGPanoType(), test.read_back);
    const std::string core = DNGUtil::extractXmpCore(reader.readXmp());
    EXPECT_EQ(DNGUtil::getXmpAttributeValue(core, "GPano:CaptureSoftware"), "GPanoExport");
    EXPECT_EQ(DNGUtil::getXmpAttributeValue(core, "GPano:ProjectionType"), test.projection);
    // The camera's capture metadata came along from the source.
    EXPECT_EQ(DNGUtil::readMetadataFromXmp(reader.readXmp()).sensorWidth, 4000u);

    EXPECT_EQ(reader.readRawSize(0, 0), std::make_pair(uint32_t(kWidth), uint32_t(kHeight)));
    const std::vector<uint16_t> samples = rawSamples(reader);
    ASSERT_EQ(samples.size(), size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(samples[(size_t(y) * kWidth + x) * 3 + c], DngStillFixtures::rgba16Sample(x, y, c))
                    << x << "," << y << "," << c;

    const dng::ThumbnailInfo thumbnail = reader.readThumbnail(dng::ImageType::Thumbnail);
    EXPECT_EQ(thumbnail.width, 32);
    EXPECT_EQ(thumbnail.height, 16);
    const JpegProbe::Result decoded = JpegProbe::decode(thumbnail.bytes);
    EXPECT_TRUE(decoded.decoded);
    EXPECT_EQ(decoded.width, 32u);
    EXPECT_EQ(decoded.height, 16u);
    const dng::ThumbnailInfo full_size = reader.readThumbnail(dng::ImageType::FullSizePreview);
    EXPECT_EQ(full_size.bytes, srgb_jpeg_);
    EXPECT_EQ(full_size.width, 64);
    EXPECT_EQ(full_size.height, 32);
}

INSTANTIATE_TEST_SUITE_P(Projections, ConsumerDNGProjectionTest,
                         ::testing::Values(ProjectionCase{1, DNGPanoType::ExportedEquirect, "equirectangular"},
                                           ProjectionCase{0, DNGPanoType::ExportedFlat, ""},
                                           ProjectionCase{2, DNGPanoType::ExportedFlat, ""}),
                         [](const ::testing::TestParamInfo<ProjectionCase>& info) {
                             return "spherical_" + std::to_string(info.param.spherical);
                         });

TEST_F(ConsumerDNGImageTest, FitsAFrameOfAnotherSizeIntoTheProfileKeepingItsAspect)
{
    run(exported(), 302, 151, withSrgb(1));
    dng::DNGReader reader;
    ASSERT_TRUE(reader.open(target_));
    EXPECT_EQ(reader.readRawSize(0, 0), std::make_pair(302u, 150u));
}

struct KeepAspectCase
{
    int width, height, max_width, max_height;
    int scaled_width, scaled_height;
};

TEST(DNGRgba16ScalerTest, KeepsTheAspectWithEvenSidesOfAtLeastTwo)
{
    const KeepAspectCase cases[] = {
        {4000, 3000, 1920, 1080, 1440, 1080}, {7680, 3840, 7680, 3840, 7680, 3840}, {600, 300, 200, 200, 200, 100},
        {1001, 1001, 1001, 1001, 1000, 1000}, {3000, 10, 300, 300, 300, 2},        {3, 3, 1, 1, 2, 2},
        {0, 300, 200, 200, 0, 0},
    };
    for (const KeepAspectCase& test : cases)
    {
        const DNGRgba16Scaler::Size size =
            DNGRgba16Scaler::keepAspectSize(test.width, test.height, test.max_width, test.max_height);
        EXPECT_EQ(size.width, test.scaled_width) << test.width << "x" << test.height;
        EXPECT_EQ(size.height, test.scaled_height) << test.width << "x" << test.height;
    }
}

TEST(DNGRgba16ScalerTest, ScalesAFlatPictureToTheSameFlatColour)
{
    std::vector<uint16_t> pixels(size_t(40) * 30 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint16_t>(1000 + (i % 4) * 20000);
    DNGRgba16Scaler::Size scaled;
    const std::vector<uint16_t> result = DNGRgba16Scaler::scaleKeepAspect(pixels.data(), 40, 30, 19, 19, scaled);
    EXPECT_EQ(scaled.width, 18);
    EXPECT_EQ(scaled.height, 14);
    ASSERT_EQ(result.size(), size_t(18) * 14 * 4);
    for (size_t i = 0; i < result.size(); ++i)
        ASSERT_EQ(result[i], 1000 + (i % 4) * 20000) << i;
}

TEST_F(ConsumerDNGImageTest, StretchesTheThumbnailToExactlyTheRequestedSize)
{
    const std::string wide = folder_.path("wide.jpg");
    DngStillFixtures::writeFile(wide, DngStillFixtures::quadrantJpeg(1920, 1080, 30));
    DNGSrgbImages images;
    ASSERT_TRUE(DNGSrgbImageLoader::loadAndEncode(wide, 1920, 960, 80, images));
    EXPECT_EQ(images.fullSize, DngStillFixtures::readFile(wide));
    EXPECT_EQ(images.width, 1920);
    EXPECT_EQ(images.height, 1080);
    const TestPicture thumbnail = DngStillFixtures::decodeJpeg(images.thumbnail);
    EXPECT_EQ(thumbnail.width, 1920);
    EXPECT_EQ(thumbnail.height, 960);
}

TEST_F(ConsumerDNGImageTest, KeepsTheBytesOfAnSrgbFileThatIsNotAnImage)
{
    const std::string text = folder_.path("render.txt");
    const std::vector<uint8_t> bytes = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    DngStillFixtures::writeFile(text, bytes);
    run(exported(), kWidth, kHeight, [&](mlt_properties properties) {
        mlt_properties_set(properties, "dng_srgb_path", text.c_str());
    });
    EXPECT_TRUE(log_.hasErrorStartingWith("[consumer_dng] mac_load_image_encode_jpegs: CGImageSource failed for"));
    // The writer leaves a preview without a size out, so the image is the file's first directory.
    dng::DNGReader reader;
    ASSERT_TRUE(reader.open(target_));
    EXPECT_EQ(reader.getDNGPanoType(), DNGPanoType::ExportedFlat);
    EXPECT_EQ(reader.readRawSize(0), std::make_pair(uint32_t(kWidth), uint32_t(kHeight)));
    EXPECT_TRUE(reader.readThumbnail(dng::ImageType::Thumbnail).bytes.empty());
}

struct FailureCase
{
    const char* name;
    bool srgb_path;
    bool srgb_exists;
    bool target_writable;
    const char* logged; // start of the error logged
    const char* error;  // in the error the host reads
};

void PrintTo(const FailureCase& test, std::ostream* out)
{
    *out << test.name;
}

class ConsumerDNGFailureTest : public ConsumerDNGImageTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ConsumerDNGFailureTest, WritesNothingAndLogsTheFailure)
{
    const FailureCase& test = GetParam();
    const std::string blocker = folder_.path("blocker");
    DngStillFixtures::writeFile(blocker, {1});
    const std::string target = test.target_writable ? target_ : blocker + "/still.dng";
    const std::string srgb = test.srgb_exists ? srgb_ : folder_.path("missing.jpg");
    const std::string dng = exported();
    const std::set<std::string> before = folderEntries(folderOf(target_));
    run(dng, kWidth, kHeight,
        [&](mlt_properties properties) {
            if (test.srgb_path)
                mlt_properties_set(properties, "dng_srgb_path", srgb.c_str());
        },
        target);

    EXPECT_FALSE(exists(target));
    EXPECT_EQ(folderEntries(folderOf(target_)), before);
    EXPECT_TRUE(log_.hasErrorStartingWith(test.logged)) << test.logged;
    // The host sees the failure, not only the log.
    EXPECT_EQ(result_, 2);
    EXPECT_NE(error_.find(test.error), std::string::npos) << error_;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConsumerDNGFailureTest,
    ::testing::Values(
        FailureCase{"no_srgb_path", false, false, true, "[consumer_dng_image:175]path is null", "dng_srgb_path"},
        FailureCase{"missing_srgb", true, false, true, "[consumer_dng_image:242]", "missing.jpg"},
        FailureCase{"unwritable_target", true, true, false, "[consumer_dng] writing", "cannot write"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ConsumerDNGImageTest, WritesABlackJpegWhenTheFrameHasNoTexture)
{
    run(exported("Other Camera"), 64, 32, withSrgb(0));
    EXPECT_EQ(result_, 0) << "a still was written";
    const std::vector<uint8_t> bytes = DngStillFixtures::readFile(target_);
    ASSERT_TRUE(JpegProbe::decode(bytes).decoded);
    const TestPicture picture = DngStillFixtures::decodeJpeg(bytes);
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 32);
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        ASSERT_LE(std::max({picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]}), 2) << i / 4;
}

TEST_F(ConsumerDNGImageTest, NoFrameIsRenderedForAProfileWithoutSize)
{
    run(exported(), 0, 0, withSrgb(1));
    EXPECT_FALSE(exists(target_));
    EXPECT_EQ(result_, 2) << "nothing written is a failure";
    EXPECT_FALSE(error_.empty());
}

TEST(ConsumerDNGImageLookupTest, HasNoFiltersToFind)
{
    EXPECT_EQ(dng::ConsumerDNGImage::find_filter_by_name(nullptr, "anything"), nullptr);
}

} // namespace
