// The audio adaptor over a PCM clip whose every sample is known: exactly mlt_sample_calculator
// samples per engine frame, the clip's own samples at speed 1 (also across jumps), silence when
// muted, and test audio whenever it cannot decode.
#include "AdaptorTestSupport.h"

#include "adaptors/XplatAudioAdaptor.h"
#include "adaptors/XplatProducerParamVerAutoIncrement.h"
#include "input/IOContext.h"
#include "mlt_audio.h"
#include "mlt_frame.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Sound
{
    int32_t result = -1;
    bool testAudio = false;
    mlt_audio_format format = mlt_audio_none;
    int frequency = 0;
    int channels = 0;
    int samples = 0;
    std::vector<int16_t> values;
};

class AudioAdaptorTest : public ::testing::Test
{
protected:
    explicit AudioAdaptorTest(int frameTicks = 1000) : producer(frameTicks) {}

    void open()
    {
        adaptor = std::make_shared<XplatAudioAdaptor>(producer.profile(), producer.producer(),
                                                      tarvo::IOContext::CreateIOContext(pcmClip()), true);
        adaptor->getConfig().Set("param_ver", version);
        ASSERT_EQ(adaptor->selectAudioTrack(-1, false), 0);
    }

    Sound request(int64_t position)
    {
        Sound sound;
        mlt_frame frame = mlt_frame_init(nullptr);
        mlt_properties properties = mlt_frame_properties(frame);
        mlt_properties_set_position(properties, "original_position", position);
        void* buffer = nullptr;
        sound.result = adaptor->getAudio(frame, &buffer, &sound.format, &sound.frequency, &sound.channels,
                                         &sound.samples);
        sound.testAudio = mlt_properties_get_int(properties, "test_audio") != 0;
        if (buffer != nullptr && sound.format == mlt_audio_s16) {
            const auto* samples = static_cast<const int16_t*>(buffer);
            sound.values.assign(samples, samples + sound.samples * sound.channels);
        }
        mlt_frame_close(frame);
        return sound;
    }

public:
    static std::vector<int16_t> clipSamples(int64_t first, int count)
    {
        std::vector<int16_t> values;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 2; ++c)
                values.push_back(pcmSample(first + i, c));
        return values;
    }

protected:
    TestProducer producer;
    std::shared_ptr<XplatProducerParamVerAutoIncrement> version = std::make_shared<XplatProducerParamVerAutoIncrement>();
    std::shared_ptr<XplatAudioAdaptor> adaptor;
};

struct RateCase
{
    int frameTicks;
};

class FrameRates : public AudioAdaptorTest, public ::testing::WithParamInterface<RateCase>
{
protected:
    FrameRates() : AudioAdaptorTest(GetParam().frameTicks) {}
};

TEST_P(FrameRates, EachFrameCarriesItsShareOfTheClipBitExact)
{
    open();
    adaptor->start(0);
    const double fps = mlt_profile_fps(producer.profile());
    int64_t sample = 0;
    for (int k = 0; k < 10; ++k) {
        const int64_t position = int64_t(k) * GetParam().frameTicks;
        const Sound sound = request(position);
        ASSERT_EQ(sound.result, 0);
        ASSERT_FALSE(sound.testAudio) << k;
        EXPECT_EQ(sound.format, mlt_audio_s16);
        EXPECT_EQ(sound.frequency, 48000);
        EXPECT_EQ(sound.channels, 2);
        EXPECT_EQ(sound.samples, mlt_sample_calculator(48000, position, fps)) << k;
        EXPECT_EQ(sound.values, clipSamples(sample, sound.samples)) << k;
        sample += sound.samples;
    }
    // Ten frames of 1/30 s, or of 1001/30000 s, hold exactly their time's worth of samples.
    EXPECT_EQ(sample, GetParam().frameTicks == 1000 ? 16000 : 16016);
}

INSTANTIATE_TEST_SUITE_P(XplatAudioAdaptorTest, FrameRates, ::testing::Values(RateCase{1000}, RateCase{1001}));

// The clip sample the sound starts at, searched within one 1024-sample block of the target (the
// reader positions audio on the block that holds the target); -1 when it is no run of the clip.
int64_t startOf(const Sound& sound, int64_t target)
{
    for (int64_t first = target - 1024; first <= target + 1024; ++first)
        if (first >= 0 && sound.values == AudioAdaptorTest::clipSamples(first, sound.samples))
            return first;
    return -1;
}

TEST_F(AudioAdaptorTest, JumpsSeekToTheRequestedSound)
{
    open();
    adaptor->start(0);
    request(0);
    request(1000);
    // Seven frames ahead, behind, and right after a speed-parameter change; reading on without a
    // seek would continue at sample 3200.
    struct Jump
    {
        int64_t position;
        bool raiseVersion;
    };
    for (const Jump jump : {Jump{9000, false}, Jump{4000, false}, Jump{5000, true}}) {
        if (jump.raiseVersion)
            version->increment();
        const int64_t target = jump.position / 1000 * 1600;
        const Sound sound = request(jump.position);
        const int64_t first = startOf(sound, target);
        EXPECT_GE(first, target - 1023) << jump.position;
        EXPECT_LE(first, target) << jump.position;
        // The next frame continues where this one ended.
        EXPECT_EQ(request(jump.position + 1000).values, clipSamples(first + 1600, 1600)) << jump.position;
    }
}

TEST_F(AudioAdaptorTest, MutedProducerGivesSilenceOfTheFullLength)
{
    mlt_properties_set_double(producer.properties(), "volume", 0.0);
    open();
    adaptor->start(0);
    for (int64_t position : {0, 1000, 2000}) {
        const Sound sound = request(position);
        EXPECT_FALSE(sound.testAudio);
        ASSERT_EQ(sound.samples, 1600);
        EXPECT_EQ(sound.values, std::vector<int16_t>(3200, 0));
    }
}

TEST_F(AudioAdaptorTest, HalfVolumeScalesTheSamples)
{
    mlt_properties_set_double(producer.properties(), "volume", 0.5);
    open();
    adaptor->start(0);
    const Sound sound = request(0);
    ASSERT_EQ(sound.values.size(), 3200u);
    const std::vector<int16_t> clip = clipSamples(0, 1600);
    for (size_t i = 0; i < clip.size(); ++i)
        ASSERT_EQ(sound.values[i], static_cast<int16_t>(clip[i] * 0.5)) << i;
}

TEST_F(AudioAdaptorTest, NotStartedGivesTestAudioUntilStoppedAndStartedAgain)
{
    open();
    Sound sound = request(0);
    EXPECT_EQ(sound.result, 0);
    EXPECT_TRUE(sound.testAudio);
    EXPECT_EQ(adaptor->getErrorCode(), -2);
    adaptor->start(0);
    EXPECT_TRUE(request(0).testAudio);
    adaptor->stop();
    adaptor->start(0);
    sound = request(0);
    EXPECT_FALSE(sound.testAudio);
    EXPECT_EQ(sound.values, clipSamples(0, 1600));
}

TEST_F(AudioAdaptorTest, LastFrameBeforeOutAfterASeekIsTestAudio)
{
    mlt_properties_set_position(producer.properties(), "out", 29999);
    open();
    adaptor->start(0);
    clearTarvoLog();
    EXPECT_TRUE(request(29500).testAudio);
    EXPECT_EQ(countTarvoLog("cannot decode audio"), 0);
    EXPECT_FALSE(request(28000).testAudio);
}

} // namespace
