// Default frames: one shared silent buffer or black texture, new frames with the caller's times.
#include "AdaptorTestSupport.h"

#include "adaptors/DefaultFrameUtil.h"
#include "decoders/TarvoFFAudioFrame.h"
#include "decoders/TarvoGlslFrame.h"
#include "gl/glsl_texture.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <gtest/gtest.h>

namespace {

const uint8_t* samplesOf(const std::shared_ptr<TarvoFFAudioFrame>& frame)
{
    return frame->avFrame()->data[0];
}

bool allZero(const std::shared_ptr<TarvoFFAudioFrame>& frame)
{
    const uint8_t* data = samplesOf(frame);
    for (int i = 0; i < frame->getSampleSize() * 2 * 2; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

TEST(DefaultFrameUtilTest, SilentFramesShareOneBufferPerSampleCountAndRate)
{
    DefaultFrameUtil util;
    auto first = util.refAudioDefaultFrame(1024, 48000, 5000, TarvoRational{1, 48000});
    auto second = util.refAudioDefaultFrame(1024, 48000, 6024, TarvoRational{1, 48000});
    ASSERT_NE(samplesOf(first), nullptr);
    EXPECT_EQ(samplesOf(first), samplesOf(second));
    EXPECT_EQ(first->getPtsInStreamTimeBase(), 5000);
    EXPECT_EQ(second->getPtsInStreamTimeBase(), 6024);
    EXPECT_EQ(second->getSampleSize(), 1024);
    EXPECT_EQ(second->getSampleFormat(), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(second->getDurationInStreamTimeBase(), 1024);
    EXPECT_TRUE(allZero(second));

    auto other = util.refAudioDefaultFrame(1024, 44100, 0, TarvoRational{1, 44100});
    EXPECT_NE(samplesOf(other), samplesOf(first));
    EXPECT_EQ(other->getSampleRate(), 44100);
    EXPECT_EQ(tarvo_rational_eq(other->getTimeBase(), TarvoRational{1, 44100}), 1);
    // Frames handed out keep their buffer after the shared one was replaced.
    EXPECT_TRUE(allZero(first));
}

TEST(DefaultFrameUtilTest, SilentFrameWithoutSampleMemoryIsEmpty)
{
    clearTarvoLog();
    DefaultFrameUtil util;
    // 2^30 stereo 16-bit samples exceed what FFmpeg allocates for one frame.
    auto frame = util.refAudioDefaultFrame(1 << 30, 48000, 77, TarvoRational{1, 48000});
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->empty());
    EXPECT_EQ(frame->avFrame()->data[0], nullptr);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), 77);
    EXPECT_EQ(frame->getDurationInStreamTimeBase(), 0);
    EXPECT_EQ(countTarvoLog("[Fatal]get buffer failed"), 1);

    auto later = util.refAudioDefaultFrame(1024, 48000, 0, TarvoRational{1, 48000});
    EXPECT_EQ(later->getSampleSize(), 1024);
    EXPECT_TRUE(allZero(later));
}

TEST(DefaultFrameUtilTest, BlackFrameIsSharedAndCarriesTheRequestedTimes)
{
    GLCurrent gl;
    ASSERT_TRUE(gl.ok());
    DefaultFrameUtil util;
    util.genVideoDefaultFrame();
    auto frame = util.refVideoDefaultFrame(3003, 1001, TarvoRational{1, 30000});
    ASSERT_NE(frame->getGlsl(), nullptr);
    EXPECT_EQ(frame->getWidth(), 16);
    EXPECT_EQ(frame->getHeight(), 16);
    EXPECT_EQ(frame->getPtsInStreamTimeBase(), 3003);
    EXPECT_EQ(frame->getDurationInStreamTimeBase(), 1001);
    EXPECT_EQ(tarvo_rational_eq(frame->getTimeBase(), TarvoRational{1, 30000}), 1);
    EXPECT_FALSE(frame->empty());

    glsl_texture_s* shared = frame->getGlsl();
    const int references = shared->used;
    util.genVideoDefaultFrame();
    auto again = util.refVideoDefaultFrame(0, 1, TarvoRational{1, 30});
    EXPECT_EQ(again->getGlsl(), shared);
    EXPECT_EQ(shared->used, references + 1);
    EXPECT_EQ(again->getPtsInStreamTimeBase(), 0);
}

} // namespace
