// The "pixbuf" producer: pictures found from the resource, their timing, and what reaches the
// GL texture of each frame.
#include "MltFramebuffer.h"
#include "MltPixelBuffer.h"
#include "StillProducerTestFiles.h"
#include "glsl_texture.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_service.h"
#include "producers/producer_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Bgra
{
    uint8_t b, g, r, a;
};

struct Picture
{
    int status = -1;
    mlt_image_format format = mlt_image_none;
    int width = 0;
    int height = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<Bgra> pixels;
    Bgra at(int x, int y) const { return pixels[size_t(y) * size_t(textureWidth) + size_t(x)]; }
};

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kHalfWhite{255, 255, 255, 128};

// Left half red, right half blue.
Rgba halves(int x, int width)
{
    return x < width / 2 ? kRed : kBlue;
}

// The pixel of a sequence picture: its file number in red.
PixelFunction numbered(int number)
{
    return [number](int, int) { return Rgba{uint8_t(number), 40, 80, 255}; };
}

void expectNear(Bgra actual, Rgba expected, int tolerance, const std::string &where)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

class ImageProducerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(startStillTestEngine()); }

    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        profile_ = mlt_profile_new();
        profile_->width = 640;
        profile_->height = 360;
        mlt_profile_set_frame_rate(profile_, 30000, 1000);
    }
    void TearDown() override
    {
        for (mlt_producer producer : opened_)
            mlt_producer_close(producer);
        mlt_profile_close(profile_);
    }

    mlt_producer open(const std::string &resource)
    {
        void *made = producer_image_init(profile_, mlt_service_producer_type, "pixbuf", resource.c_str());
        auto producer = static_cast<mlt_producer>(made);
        if (producer)
            opened_.push_back(producer);
        return producer;
    }

    void writePng(const std::string &name, int width, int height, const PixelFunction &pixel)
    {
        ASSERT_EQ(writeTestPng(folder_.file(name), width, height, pixel), "");
    }

    // Pictures named by the printf pattern for each number.
    void writeSequence(const char *pattern, const std::vector<int> &numbers)
    {
        for (int number : numbers) {
            char name[64];
            std::snprintf(name, sizeof name, pattern, number);
            writePng(name, 8, 8, numbered(number));
        }
    }

    // The picture of the frame at position, read back from GL.
    static Picture pictureAt(mlt_producer producer, mlt_position position)
    {
        mlt_producer_seek(producer, position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
        Picture picture;
        if (!frame)
            return picture;
        uint8_t *image = nullptr;
        picture.format = mlt_image_rgb24a;
        picture.status = mlt_frame_get_image(frame, &image, &picture.format, &picture.width, &picture.height, 0);
        if (picture.status == 0 && picture.format == mlt_image_glsl && image)
            readTexture(reinterpret_cast<glsl_texture_s *>(image), picture);
        mlt_frame_close(frame);
        return picture;
    }

    static void readTexture(glsl_texture_s *texture, Picture &picture)
    {
        auto *framebuffer = static_cast<MltFramebuffer *>(texture->typeRef);
        MltPixelBuffer *buffer = framebuffer->pixelBuffer();
        // What GL holds, not what was drawn on the CPU side.
        buffer->lockBaseAddress(0);
        std::memset(buffer->baseAddress(), 0, buffer->dataSize());
        buffer->unlockBaseAddress(0);
        EXPECT_TRUE(framebuffer->updateOpenGLTextureRectangle());
        picture.textureWidth = buffer->width();
        picture.textureHeight = buffer->height();
        buffer->lockBaseAddress(kMltPixelBufferLock_ReadOnly);
        for (int y = 0; y < buffer->height(); ++y) {
            const auto *row = reinterpret_cast<const Bgra *>(buffer->baseAddress() + y * buffer->bytesPerRow());
            picture.pixels.insert(picture.pixels.end(), row, row + buffer->width());
        }
        buffer->unlockBaseAddress(kMltPixelBufferLock_ReadOnly);
    }

    // The file number a sequence picture shows (its red channel).
    static int numberAt(mlt_producer producer, mlt_position position)
    {
        const Picture picture = pictureAt(producer, position);
        return picture.status == 0 && !picture.pixels.empty() ? picture.at(4, 4).r : -1;
    }

    StillTestFolder folder_;
    mlt_profile profile_ = nullptr;
    std::vector<mlt_producer> opened_;
};

TEST_F(ImageProducerTest, StillPicturesBecomeTexturesOfTheirSize)
{
    ASSERT_EQ(writeTestJpeg(folder_.file("halves.jpg"), 64, 48, [](int x, int) { return halves(x, 64); }), "");
    // PNG keeps exact pixels, and its alpha: a half-transparent white quadrant.
    writePng("quadrants.png", 64, 48, [](int x, int y) {
        return y < 24 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kBlue : kHalfWhite);
    });
    const struct
    {
        std::string resource;
        int tolerance;
        std::vector<std::pair<std::pair<int, int>, Rgba>> samples;
    } cases[] = {
        {folder_.file("halves.jpg"), 12, {{{8, 24}, kRed}, {{56, 24}, kBlue}, {{0, 0}, kRed}, {{63, 47}, kBlue}}},
        {folder_.file("quadrants.png"),
         1,
         {{{4, 4}, kRed}, {{60, 4}, kGreen}, {{4, 44}, kBlue}, {{60, 44}, Rgba{128, 128, 128, 128}}}},
        {"file://" + folder_.file("quadrants.png"), 1, {{{4, 4}, kRed}}},
    };
    for (const auto &c : cases) {
        mlt_producer producer = open(c.resource);
        ASSERT_NE(producer, nullptr) << c.resource;
        mlt_properties properties = mlt_producer_properties(producer);
        EXPECT_EQ(mlt_properties_get_int(properties, "frame_count"), 1) << c.resource;
        EXPECT_EQ(mlt_properties_get_int(properties, "producer_subtype"), 1) << c.resource;
        EXPECT_EQ(mlt_properties_get_double(properties, "ttl"), 30.0) << c.resource;
        EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.width"), 64) << c.resource;
        EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.height"), 48) << c.resource;
        EXPECT_EQ(mlt_properties_get_int(properties, "alpha_format"), 1) << c.resource;
        EXPECT_EQ(mlt_properties_get_double(properties, "wrap_s"), 33071.0) << c.resource;

        // Whatever format is asked for, the answer is the texture; a still shows at any position.
        for (mlt_position position : {0, 123456}) {
            const Picture picture = pictureAt(producer, position);
            ASSERT_EQ(picture.status, 0) << c.resource;
            EXPECT_EQ(picture.format, mlt_image_glsl);
            EXPECT_EQ(picture.width, 64);
            EXPECT_EQ(picture.height, 48);
            ASSERT_EQ(picture.textureWidth, 64);
            ASSERT_EQ(picture.textureHeight, 48);
            for (const auto &[point, colour] : c.samples)
                expectNear(picture.at(point.first, point.second), colour, c.tolerance,
                           c.resource + " at " + std::to_string(point.first) + "," + std::to_string(point.second));
        }
    }
}

TEST_F(ImageProducerTest, PicturesLargerThanTheProfileAreFittedToIt)
{
    profile_->width = 192;
    profile_->height = 108;
    const struct
    {
        int width, height;
        int fittedWidth, fittedHeight;
    } cases[] = {
        {400, 300, 192, 144}, // larger both ways: scaled until one side meets the profile
        {100, 300, 100, 300}, // narrower than the profile: kept
        {200, 100, 200, 100}, // larger one way only: kept
    };
    for (const auto &c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        const int width = c.width;
        writePng(name, c.width, c.height, [width](int x, int) { return halves(x, width); });
        mlt_producer producer = open(folder_.file(name));
        ASSERT_NE(producer, nullptr) << name;
        const Picture picture = pictureAt(producer, 0);
        ASSERT_EQ(picture.status, 0) << name;
        EXPECT_EQ(picture.width, c.fittedWidth) << name;
        EXPECT_EQ(picture.height, c.fittedHeight) << name;
        ASSERT_EQ(picture.textureWidth, c.fittedWidth) << name;
        ASSERT_EQ(picture.textureHeight, c.fittedHeight) << name;
        mlt_properties properties = mlt_producer_properties(producer);
        EXPECT_EQ(mlt_properties_get_int(properties, "meta.media.width"), c.fittedWidth) << name;
        EXPECT_EQ(mlt_properties_get_int(properties, "height"), c.fittedHeight) << name;
        // The whole picture is stretched over the texture, not cropped.
        expectNear(picture.at(2, c.fittedHeight / 2), kRed, 1, name + " left");
        expectNear(picture.at(c.fittedWidth - 3, c.fittedHeight / 2), kBlue, 1, name + " right");
    }
}

TEST_F(ImageProducerTest, NumberedSequenceEndsAfterAHundredMissingNumbers)
{
    writeSequence("img%03d.png", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 50, 200});
    mlt_producer producer = open(folder_.file("img%03d.png"));
    ASSERT_NE(producer, nullptr);
    mlt_properties properties = mlt_producer_properties(producer);
    EXPECT_EQ(mlt_properties_get_int(properties, "frame_count"), 11);
    EXPECT_EQ(mlt_properties_get_int(properties, "picture_num"), 11);
    EXPECT_EQ(mlt_properties_get_int(properties, "producer_subtype"), 3);
    EXPECT_EQ(mlt_properties_get_double(properties, "ttl"), 1000.0);
    EXPECT_EQ(mlt_properties_get_position(properties, "in"), 0);
    EXPECT_EQ(mlt_properties_get_position(properties, "out"), 10999);
    EXPECT_EQ(mlt_properties_get_int(properties, "width"), 8);
    // Thirty pictures a second: 1000 ticks each, in file order with the gap closed.
    const struct
    {
        mlt_position position;
        int number;
    } shown[] = {{0, 0}, {999, 0}, {1000, 1}, {9500, 9}, {10000, 50}, {10999, 50}};
    for (const auto &s : shown)
        EXPECT_EQ(numberAt(producer, s.position), s.number) << "position " << s.position;
}

TEST_F(ImageProducerTest, SequencePastItsEndLoopsOrHoldsTheLastPicture)
{
    std::vector<int> numbers;
    for (int n = 0; n < 60; ++n)
        numbers.push_back(n);
    writeSequence("frame_%d.png", numbers);
    for (int loop : {1, 0}) {
        mlt_producer producer = open(folder_.file("frame_%d.png"));
        ASSERT_NE(producer, nullptr);
        mlt_properties properties = mlt_producer_properties(producer);
        EXPECT_EQ(mlt_properties_get_position(properties, "out"), 59999);
        mlt_properties_set_int(properties, "loop", loop);
        // A clip stretched beyond the sequence.
        mlt_properties_set_position(properties, "out", 119999);
        EXPECT_EQ(numberAt(producer, 59999), 59) << "loop " << loop;
        EXPECT_EQ(numberAt(producer, 60000), loop ? 0 : 59) << "loop " << loop;
        EXPECT_EQ(numberAt(producer, 61000), loop ? 1 : 59) << "loop " << loop;
    }
}

TEST_F(ImageProducerTest, TrimmedSequenceStartsAtItsInPoint)
{
    writeSequence("t%02d.png", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    mlt_producer producer = open(folder_.file("t%02d.png"));
    ASSERT_NE(producer, nullptr);
    mlt_producer_set_in_and_out(producer, 5000, 9999);
    EXPECT_EQ(numberAt(producer, 0), 5);
    EXPECT_EQ(numberAt(producer, 2000), 7);
}

TEST_F(ImageProducerTest, BeginAfterTheQuestionMarkStartsTheSearch)
{
    writeSequence("b%d.png", {2, 3, 4, 5, 6, 7});
    const struct
    {
        const char *tail;
        int count;
        int first;
    } cases[] = {{"?begin=5", 3, 5}, {"?begin:4", 4, 4}, {"", 6, 2}};
    for (const auto &c : cases) {
        mlt_producer producer = open(folder_.file("b%d.png") + c.tail);
        ASSERT_NE(producer, nullptr) << c.tail;
        EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer), "frame_count"), c.count) << c.tail;
        EXPECT_EQ(numberAt(producer, 0), c.first) << c.tail;
    }
}

TEST_F(ImageProducerTest, AllPicturesOfAFolderInNameOrder)
{
    writePng("c.png", 8, 8, numbered(30));
    writePng("a.png", 8, 8, numbered(10));
    writePng("b.png", 8, 8, numbered(20));
    ASSERT_EQ(writeTestJpeg(folder_.file("other.jpg"), 8, 8, numbered(99)), "");
    mlt_producer producer = open(folder_.path() + "/.all.png");
    ASSERT_NE(producer, nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_producer_properties(producer), "frame_count"), 3);
    EXPECT_EQ(numberAt(producer, 0), 10);
    EXPECT_EQ(numberAt(producer, 1000), 20);
    EXPECT_EQ(numberAt(producer, 2000), 30);
}

TEST_F(ImageProducerTest, NothingToShowGivesNoProducer)
{
    ASSERT_EQ(writeTestText(folder_.file("notes.jpg"), "not a picture"), "");
    // A Windows bitmap header: a format this build has no decoder for.
    ASSERT_EQ(writeTestText(folder_.file("bitmap.bmp"), std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14)), "");
    writePng("x1.png", 8, 8, numbered(1));
    const std::string cases[] = {
        folder_.file("missing.png"),
        folder_.path(),                  // a folder
        folder_.file("notes.jpg"),       // not a picture at all
        folder_.file("bitmap.bmp"),      // refused format
        folder_.file("none%03d.png"),    // pattern without files
        folder_.file("x%s%d.png"),       // not an integer pattern: the name itself, which is missing
        folder_.file("x%n.png"),         // never handed to printf
        folder_.path() + "/.all.gif",    // empty listing
        "http://127.0.0.1:9/picture.png", // only local files are read
    };
    for (const std::string &resource : cases)
        EXPECT_EQ(open(resource), nullptr) << resource;
    EXPECT_EQ(producer_image_init(profile_, mlt_service_producer_type, "pixbuf", nullptr), nullptr);
}

TEST_F(ImageProducerTest, PrepareLoadsThePictureAndGivesItsReferenceBack)
{
    writeSequence("p%d.png", {0, 1, 2});
    mlt_producer producer = open(folder_.file("p%d.png"));
    ASSERT_NE(producer, nullptr);
    mlt_properties properties = mlt_producer_properties(producer);
    mlt_producer_seek(producer, 2000);
    mlt_events_fire(properties, "producer-prepare", nullptr);
    // The prepare work holds a reference of its own until it is done.
    while (mlt_properties_ref_count(properties) > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(numberAt(producer, 2000), 2);
    // After a purge the picture is decoded again.
    mlt_service_chain_notify(mlt_producer_service(producer), mlt_service_purge_event, nullptr, nullptr);
    EXPECT_EQ(numberAt(producer, 1000), 1);
    mlt_events_fire(properties, "producer-next", nullptr);
    mlt_properties_set_int(properties, "force_reload", 1);
    EXPECT_EQ(numberAt(producer, 1000), 1);
    EXPECT_EQ(mlt_properties_get_int(properties, "force_reload"), 0);
}

} // namespace
