// The "avasset" recording filter: pictures pass through unchanged and closing the filter leaves
// a complete movie of them.
#include "../tests/writers/MovieProbe.h"

#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "consumers/filter_avasset.h"
#include "glsl_texture.h"
#include "mlt_consumer.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "producers/producer_marker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Bgra
{
    uint8_t b, g, r, a;
};

// The colour GL holds at (x, y) of a frame's texture.
Bgra textureColour(uint8_t *image, int x, int y)
{
    auto *framebuffer = static_cast<MltFramebuffer *>(reinterpret_cast<glsl_texture_s *>(image)->typeRef);
    if (!framebuffer || !framebuffer->updateOpenGLTextureRectangle())
        return {};
    MltPixelBuffer *buffer = framebuffer->pixelBuffer();
    buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
    const Bgra colour = *reinterpret_cast<const Bgra *>(buffer->baseAddress() + size_t(y) * buffer->bytesPerRow() +
                                                         size_t(x) * 4);
    buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    return colour;
}

TEST(AvassetFilter, PicturesPassThroughAndTheMovieIsCompleteAfterClose)
{
    ScratchFolder folder;
    const std::string path = folder.path("recorded.mp4");
    mlt_profile profile = mlt_profile_new();
    profile->width = 320;
    profile->height = 240;
    mlt_profile_set_fps(profile, 25);
    auto producer =
        static_cast<mlt_producer>(producer_marker_init(profile, mlt_service_producer_type, "marker", "a.marker"));
    ASSERT_NE(producer, nullptr);
    mlt_producer_set_speed(producer, mlt_profile_speed(profile));
    auto filter = static_cast<mlt_filter>(filter_avasset_init(profile, mlt_service_filter_type, "avasset", path.c_str()));
    ASSERT_NE(filter, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_filter_properties(filter), "resource"), path.c_str());
    ASSERT_EQ(mlt_filter_connect(filter, mlt_producer_service(producer), 0), 0);

    // The marker's frames are red, green and blue in turn; the time code sits at the top.
    const Bgra expected[] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    constexpr int kFrames = 9;
    for (int i = 0; i < kFrames; ++i) {
        mlt_frame frame = nullptr;
        ASSERT_EQ(mlt_service_get_frame(mlt_filter_service(filter), &frame, 0), 0);
        uint8_t *image = nullptr;
        mlt_image_format format = mlt_image_glsl;
        int width = 0;
        int height = 0;
        ASSERT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
        ASSERT_EQ(format, mlt_image_glsl);
        ASSERT_NE(image, nullptr);
        const Bgra colour = textureColour(image, 160, 230);
        EXPECT_EQ(colour.r, expected[i % 3].r) << "frame " << i;
        EXPECT_EQ(colour.g, expected[i % 3].g) << "frame " << i;
        EXPECT_EQ(colour.b, expected[i % 3].b) << "frame " << i;
        mlt_frame_close(frame);
    }
    mlt_filter_close(filter);

    const ProbedMovie movie = probeMovie(path);
    ASSERT_TRUE(movie.opened);
    EXPECT_EQ(movie.videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(movie.width, 320);
    EXPECT_EQ(movie.height, 240);
    EXPECT_FALSE(movie.hasAudio);
    EXPECT_EQ(movie.decodedPictures, kFrames);
    const std::vector<YuvSample> samples = samplePictures(path, 3, 160, 230);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_NEAR(samples[0].y, 63, 10);  // red
    EXPECT_NEAR(samples[1].y, 173, 10); // green
    EXPECT_NEAR(samples[2].y, 32, 10);  // blue
    EXPECT_EQ(folder.names(), std::vector<std::string>{"recorded.mp4"});

    mlt_producer_close(producer);
    mlt_profile_close(profile);
}

TEST(AvassetFilter, TheIdNamesAFilterAndAConsumerOfTheirOwn)
{
    ScratchFolder folder;
    const std::string path = folder.path("by-id.mp4");
    mlt_profile profile = mlt_profile_new();
    profile->width = 64;
    profile->height = 64;
    mlt_filter filter = mlt_factory_filter(profile, "avasset", path.c_str());
    mlt_consumer consumer = mlt_factory_consumer(profile, "avasset", path.c_str());
    mlt_filter resample = mlt_factory_filter(profile, "resample", "44100");
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(consumer, nullptr);
    ASSERT_NE(resample, nullptr);
    EXPECT_EQ(mlt_service_identify(mlt_filter_service(filter)), mlt_service_filter_type);
    EXPECT_EQ(mlt_service_identify(mlt_consumer_service(consumer)), mlt_service_consumer_type);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(resample), "frequency"), 44100);
    mlt_filter_close(resample);
    mlt_consumer_close(consumer);
    mlt_filter_close(filter);
    mlt_profile_close(profile);
}

} // namespace
