// The factory over files written with the FFmpeg libraries and opened by the engine's real
// "loader": which kind of source it makes, and what each producer of a multi source is told.
#include "AppTestMedia.h"
#include "ZKMultiSource.h"
#include "ZKSingleSource.h"
#include "ZKSourceFactory.h"

#include "MessageCapture.h"

#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class File { OneStream, TwoStreams, ThreeStreams, AacBeside, AacOfAnotherLength, Photo, Missing };

std::string pathOf(File file)
{
    switch (file) {
    case File::OneStream:
        return AppTestMedia::movie("one.mp4", AppTestMedia::streams("va"));
    case File::TwoStreams:
        return AppTestMedia::movie("two.mp4", AppTestMedia::streams("vaa"));
    case File::ThreeStreams:
        return AppTestMedia::movie("three.mp4", AppTestMedia::streams("vaaa"));
    case File::AacBeside:
        // One second of sound beside one second of video: the same recording.
        AppTestMedia::movie("beside.aac", AppTestMedia::streams("a"));
        return AppTestMedia::movie("beside.mp4", AppTestMedia::streams("va"));
    case File::AacOfAnotherLength: {
        // Two seconds of sound beside one second of video: another recording.
        TestClipSpec longer = AppTestMedia::streams("a");
        longer.audioSamples = 2 * longer.sampleRate;
        AppTestMedia::movie("apart.aac", longer);
        return AppTestMedia::movie("apart.mp4", AppTestMedia::streams("va"));
    }
    case File::Photo:
        return AppTestMedia::photo("photo.png");
    case File::Missing:
        return AppTestMedia::scratch("clip.mp4");
    }
    return {};
}

// What one producer of the source is told: the audio stream it plays, whether it shows video,
// and its file ("" the clip's own, else the name it ends with).
struct ProducerCase
{
    int audioIndex;
    int videoOff;
    const char *resourceEnd;
};

struct ChoiceCase
{
    File file;
    int extraAudioCount;
    bool multi;
    bool opens;
    std::vector<ProducerCase> producers;
};

void countLoader(mlt_properties, void *counter, const char *id, const void *, void *)
{
    if (id && std::string(id) == "loader")
        ++*static_cast<int *>(counter);
}

class ZKSourceFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mlt_events_listen(mlt_factory_event_object(), &loaderCalls, "producer-create-done",
                          reinterpret_cast<mlt_listener>(countLoader));
    }
    void TearDown() override { mlt_events_disconnect(mlt_factory_event_object(), &loaderCalls); }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    int loaderCalls = 0; // files the engine was asked to open
};

TEST_F(ZKSourceFactoryTest, ChoosesTheKindAndTellsEachProducerItsStream)
{
    const ProducerCase main{0, 0, ""};
    const ChoiceCase cases[] = {
        {File::OneStream, -1, false, true, {main}},
        {File::OneStream, 0, false, true, {main}},
        // A known count is trusted, but the multi source reads the file's streams itself.
        {File::OneStream, 2, true, true, {main}},
        {File::TwoStreams, -1, true, true, {main, {1, 1, ""}}},
        {File::TwoStreams, 0, false, true, {main}},
        {File::ThreeStreams, -1, true, true, {main, {1, 1, ""}, {2, 1, ""}}},
        {File::ThreeStreams, 0, false, true, {main}},
        {File::ThreeStreams, 2, true, true, {main, {1, 1, ""}, {2, 1, ""}}},
        {File::AacBeside, -1, true, true, {main, {0, 0, "beside.aac"}}},
        {File::AacBeside, 0, false, true, {main}},
        {File::AacOfAnotherLength, -1, false, true, {main}},
        {File::Photo, -1, false, true, {main}},
        {File::Photo, 2, true, true, {main}},
        {File::Missing, -1, false, false, {main}},
        {File::Missing, 0, false, false, {main}},
        {File::Missing, 2, true, false, {main}},
    };
    for (const ChoiceCase &c : cases) {
        const std::string path = pathOf(c.file);
        SCOPED_TRACE(path + " " + std::to_string(c.extraAudioCount));
        testing_support::MessageCapture capture;
        loaderCalls = 0;
        const auto source = ZKSourceFactory::create(profile, path.c_str(), c.extraAudioCount);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(dynamic_cast<ZKMultiSource *>(source.get()) != nullptr, c.multi);
        EXPECT_EQ(source->get_producer() != nullptr, c.opens);
        const auto producers = source->getAllProducer();
        ASSERT_EQ(producers.size(), c.producers.size());
        EXPECT_EQ(producers.front(), source->getMainProducer());
        // The file is probed only for an unknown count, and a multi source reads its streams once.
        EXPECT_EQ(loaderCalls, (c.extraAudioCount == -1) + c.multi + int(producers.size()));
        // A multi source that finds no extra audio says so and goes on with its main producer.
        EXPECT_EQ(capture.count("Logic error! Don't have extra audio info."), c.multi && producers.size() == 1);
        for (size_t i = 0; i < producers.size(); ++i) {
            SCOPED_TRACE(i);
            const ProducerCase &expected = c.producers[i];
            EXPECT_EQ(producers[i]->get_int("meta.media.audio_index"), expected.audioIndex);
            EXPECT_EQ(producers[i]->get_int("video_off"), expected.videoOff);
            if (c.opens) {
                const std::string resource = producers[i]->get("resource");
                const std::string end = *expected.resourceEnd ? expected.resourceEnd : path;
                EXPECT_TRUE(resource.ends_with(end)) << resource;
            }
        }

        // "video_off" goes to the main producer only: the extra producers keep what they were
        // told, whatever the clip's own video does.
        if (!c.opens)
            continue;
        for (const int off : {1, 0}) {
            EXPECT_EQ(source->set("video_off", off), 0);
            EXPECT_EQ(producers[0]->get_int("video_off"), off);
            for (size_t i = 1; i < producers.size(); ++i)
                EXPECT_EQ(producers[i]->get_int("video_off"), c.producers[i].videoOff);
        }
    }
}

// The pitch of the sound the producer plays from 0.1 s to 0.43 s, counted from the zero crossings
// of its first channel: a tone of f Hz crosses zero 2f times a second.
double pitchOf(Mlt::Producer &producer, double fps)
{
    constexpr int kRate = 48000;
    const int ticksPerFrame = int(30000 / fps);
    int crossings = 0;
    int samplesSeen = 0;
    std::int16_t last = 0;
    for (int position = 3000; position < 13000; position += ticksPerFrame) {
        producer.seek(position);
        mlt_frame frame = nullptr;
        if (mlt_service_get_frame(producer.get_service(), &frame, 0) != 0 || !frame)
            return -1.0;
        void *buffer = nullptr;
        mlt_audio_format format = mlt_audio_s16;
        int frequency = kRate, channels = 2, samples = int(kRate / fps);
        const int got = mlt_frame_get_audio(frame, &buffer, &format, &frequency, &channels, &samples);
        if (got != 0 || !buffer || format != mlt_audio_s16 || frequency != kRate) {
            mlt_frame_close(frame);
            return -1.0;
        }
        const auto *pcm = static_cast<const std::int16_t *>(buffer);
        for (int i = 0; i < samples; ++i, ++samplesSeen) {
            const std::int16_t value = pcm[i * channels];
            if (samplesSeen > 0 && (value < 0) != (last < 0))
                ++crossings;
            last = value;
        }
        mlt_frame_close(frame);
    }
    return samplesSeen ? crossings / 2.0 / (double(samplesSeen) / kRate) : -1.0;
}

TEST_F(ZKSourceFactoryTest, EachProducerPlaysItsOwnAudioStream)
{
    TestClipSpec spec = AppTestMedia::streams("vaaa");
    spec.toneHz = {440.0, 660.0, 880.0};
    const std::string path = AppTestMedia::movie("three-tones.mp4", spec);
    profile->set_frame_rate(30.0);
    const auto source = ZKSourceFactory::create(profile, path.c_str(), -1);
    const auto producers = source->getAllProducer();
    ASSERT_EQ(producers.size(), spec.toneHz.size());
    for (std::size_t k = 0; k < producers.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(pitchOf(*producers[k], profile->fps()), spec.toneHz[k], spec.toneHz[k] * 0.03);
    }
}

TEST_F(ZKSourceFactoryTest, ExistingProducerIsSharedNotTaken)
{
    mlt_producer raw = mlt_producer_new(profile->get_profile());
    {
        const auto source = ZKSourceFactory::create(profile, raw);
        EXPECT_NE(dynamic_cast<ZKSingleSource *>(source.get()), nullptr);
        EXPECT_EQ(source->get_producer(), raw);
        EXPECT_EQ(source->getAllProducer().size(), 1u);
    }
    // The caller's reference survives the source.
    EXPECT_EQ(mlt_properties_ref_count(mlt_producer_properties(raw)), 1);
    mlt_producer_close(raw);
}

TEST_F(ZKSourceFactoryTest, NoProfileOrNoPathOpensNothing)
{
    const std::string one = pathOf(File::OneStream);
    EXPECT_EQ(ZKSourceFactory::create(nullptr, one.c_str(), 0)->get_producer(), nullptr);
    EXPECT_EQ(ZKSourceFactory::create(profile, static_cast<const char *>(nullptr), -1)->get_producer(), nullptr);
}

} // namespace
