// The "photos" producer: which movie producer it hands a resource to, and what it refuses.
#include "StillProducerTestFiles.h"
#include "glsl_texture.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "producers/producer_photos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class PhotosProducerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(startStillTestEngine());
        folder_ = new StillTestFolder();
        movieError_ = new std::string(writeTestH264Movie(movie(), 10));
    }
    static void TearDownTestSuite()
    {
        delete movieError_;
        delete folder_;
    }
    static std::string movie() { return folder_->file("clip.mp4"); }

    void SetUp() override
    {
        ASSERT_EQ(*movieError_, "");
        profile_ = mlt_profile_new();
        profile_->width = 1280;
        profile_->height = 720;
        mlt_profile_set_frame_rate(profile_, 30000, 1000);
    }
    void TearDown() override
    {
        USE_AVFORMAT = 1;
        mlt_profile_close(profile_);
    }

    mlt_producer open(const char *resource)
    {
        return static_cast<mlt_producer>(producer_photos_init(profile_, mlt_service_producer_type, "photos", resource));
    }

    static StillTestFolder *folder_;
    static std::string *movieError_;
    mlt_profile profile_ = nullptr;
};

StillTestFolder *PhotosProducerTest::folder_ = nullptr;
std::string *PhotosProducerTest::movieError_ = nullptr;

// The way every host opens a clip: the loader's catch-all hands a movie to "photos", which
// hands it to the multi-source producer of the decode stack.
TEST_F(PhotosProducerTest, LoaderOpensAMovieThroughTheRegisteredServices)
{
    mlt_producer producer = mlt_factory_producer(profile_, "loader", movie().c_str());
    ASSERT_NE(producer, nullptr);
    mlt_properties properties = mlt_producer_properties(producer);
    EXPECT_EQ(mlt_properties_get(properties, "resource"), movie());
    EXPECT_NE(mlt_properties_get_data(properties, "mlt_timeremapping_sptr", nullptr), nullptr);
    EXPECT_GT(mlt_producer_get_length(producer), 0);
    mlt_producer_close(producer);

    EXPECT_EQ(mlt_factory_producer(profile_, "loader", folder_->file("missing.mp4").c_str()), nullptr);
}

// A relative path names a file relative to the working folder, as on any command line; one that
// names no file gives no producer, not a producer of a made-up length that nothing can read.
TEST_F(PhotosProducerTest, LoaderTakesPathsRelativeToTheWorkingFolder)
{
    mlt_producer absolute = mlt_factory_producer(profile_, "loader", movie().c_str());
    ASSERT_NE(absolute, nullptr);
    const mlt_position length = mlt_producer_get_length(absolute);
    mlt_producer_close(absolute);

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(movie()).parent_path());
    for (const char *relative : {"clip.mp4", "./clip.mp4"}) {
        mlt_producer producer = mlt_factory_producer(profile_, "loader", relative);
        EXPECT_NE(producer, nullptr) << relative;
        if (producer) {
            EXPECT_EQ(mlt_producer_get_length(producer), length) << relative;
            mlt_producer_close(producer);
        }
    }
    EXPECT_EQ(mlt_factory_producer(profile_, "loader", "missing.mp4"), nullptr);
    std::filesystem::current_path(before);
}

TEST_F(PhotosProducerTest, MovieOpensThroughTheMultiSourceProducer)
{
    mlt_producer producer = open(movie().c_str());
    ASSERT_NE(producer, nullptr);
    mlt_properties properties = mlt_producer_properties(producer);
    EXPECT_EQ(mlt_properties_get(properties, "resource"), movie());
    // Only the multi-source producer keeps its speed curve under this name.
    EXPECT_NE(mlt_properties_get_data(properties, "mlt_timeremapping_sptr", nullptr), nullptr);

    mlt_frame frame = nullptr;
    mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
    ASSERT_NE(frame, nullptr);
    uint8_t *image = nullptr;
    mlt_image_format format = mlt_image_glsl;
    int width = 0;
    int height = 0;
    EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
    EXPECT_EQ(format, mlt_image_glsl);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    mlt_frame_close(frame);
    mlt_producer_close(producer);
}

TEST_F(PhotosProducerTest, WhatNoMovieProducerOpensGivesNull)
{
    const std::string text = folder_->file("readme.mp4");
    ASSERT_EQ(writeTestText(text, "plain text, no movie"), "");
    const std::string missing = folder_->file("missing.mov");
    for (const std::string &resource : {text, missing, folder_->path()})
        EXPECT_EQ(open(resource.c_str()), nullptr) << resource;
    EXPECT_EQ(open(nullptr), nullptr);
}

TEST_F(PhotosProducerTest, WithoutTheFFmpegSwitchOnlyThePlatformReaderIsLeft)
{
    // The platform's asset reader is not part of this build, so nothing opens the movie.
    USE_AVFORMAT = 0;
    EXPECT_EQ(open(movie().c_str()), nullptr);
}

} // namespace
