// Which decoder a reader takes, and how it falls back from the hardware path to software and
// remembers that for the rest of its life.
#include "ReaderTestSupport.h"
#include "TestClipWriter.h"
#include "TestClips.h"

#include "AVFRuntimeConfig.h"
#include "decoders/ITarvoDecoder.h"
#include "decoders/TarvoDecoderFactory.h"
#include "decoders/TarvoGlslFrame.h"

#include <gtest/gtest.h>

namespace {

// The hardware decoder's place in the registry, taken by a decoder whose behaviour each test
// chooses: absent, refusing its configuration, failing to start, or failing to flush (the first
// step of a seek).
class StandInHardwareDecoder : public ITarvoDecoder
{
public:
    enum class Mode
    {
        Absent,
        RefusesConfiguration,
        FailsToStart,
        FailsToFlush,
    };

    static inline Mode mode = Mode::Absent;
    static inline int created = 0;
    static inline int configured = 0;

    static void registerOnce()
    {
        static const bool registered = [] {
            TarvoDecoderFactory::Register(kTarvoDecoderVideo | kTarvoDecoderVideoCommon | kTarvoDecoderHardware,
                                          "VideoToolBox", &StandInHardwareDecoder::create);
            return true;
        }();
        (void)registered;
    }

    static std::shared_ptr<ITarvoDecoder> create()
    {
        ++created;
        if (mode == Mode::Absent)
            return nullptr;
        return std::make_shared<StandInHardwareDecoder>();
    }

    int32_t getFeatFlag() override { return kTarvoDecoderVideo | kTarvoDecoderVideoCommon | kTarvoDecoderHardware; }
    int32_t configure(TarvoDecoderParam*) override
    {
        ++configured;
        return mode == Mode::RefusesConfiguration ? -45 : 0;
    }
    int32_t start() override { return mode == Mode::FailsToStart ? -5 : 0; }
    int32_t flush() override { return mode == Mode::FailsToFlush ? -5 : 0; }
    int32_t stop() override { return 0; }
    int32_t destroy() override { return 0; }
    std::shared_ptr<TarvoFrameBase> allocDecoderFrame() override { return std::make_shared<TarvoGlslFrame>(); }
    int32_t sendPacket(AVPacket*) override { return -22; }
    int32_t receiveFrame(std::shared_ptr<TarvoFrameBase>) override { return -22; }
    int32_t getErrorState() override { return 0; }
    int32_t finalizeFrame(std::shared_ptr<TarvoFrameBase>, std::shared_ptr<TarvoFrameBase>, int32_t) override
    {
        return 0;
    }
    void setOutputColorspace(ColorSpaceSetting) override {}
};

using Mode = StandInHardwareDecoder::Mode;

constexpr int32_t kSoftwareVideoFlags = kTarvoDecoderVideo | kTarvoDecoderVideoCommon;

class DecoderSelectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StandInHardwareDecoder::registerOnce();
        StandInHardwareDecoder::mode = Mode::Absent;
        StandInHardwareDecoder::created = 0;
        StandInHardwareDecoder::configured = 0;
        log_.clear();
    }

    // A reader on the small "va" clip with the video track selected, no decoder yet.
    std::unique_ptr<TarvoStreamReader> videoReader(const std::string& path = TestClips::path("va.mp4"))
    {
        auto reader = std::make_unique<TarvoStreamReader>();
        reader->getReaderConfigRef().SetInt("output_color_depth", 8);
        EXPECT_GE(reader->openDemuxer(path), 0);
        EXPECT_EQ(reader->selectDefaultVideoTrack(), 0);
        return reader;
    }

    LogCapture log_;
};

TEST_F(DecoderSelectionTest, MissingHardwareDecoderFallsBackToSoftwareAndSaysSo)
{
    auto reader = videoReader();
    ASSERT_EQ(reader->initDecoder(), 0);
    EXPECT_EQ(reader->getDecoder()->getFeatFlag(), kSoftwareVideoFlags);
    EXPECT_EQ(log_.count("hardware video decoder not found, try software"), 1);
    EXPECT_EQ(reader->getReaderConfigRef().GetInt("software"), 1);
    EXPECT_NE(reader->getNextFrame(0), nullptr);
}

TEST_F(DecoderSelectionTest, RefusedHardwareConfigurationIsReplacedOnceAndRemembered)
{
    StandInHardwareDecoder::mode = Mode::RefusesConfiguration;
    auto reader = videoReader();
    ASSERT_EQ(reader->initDecoder(), 0);
    EXPECT_EQ(StandInHardwareDecoder::configured, 1);
    EXPECT_EQ(reader->getDecoder()->getFeatFlag(), kSoftwareVideoFlags);
    EXPECT_EQ(log_.count("try software"), 1);
    EXPECT_EQ(reader->getReaderConfigRef().GetInt("software"), 1);
    EXPECT_NE(reader->getNextFrame(0), nullptr);

    // A new decoder of the same reader starts in software without asking the hardware again.
    reader->uninitDecoder();
    ASSERT_EQ(reader->initDecoder(), 0);
    EXPECT_EQ(StandInHardwareDecoder::created, 1);
    EXPECT_EQ(reader->getDecoder()->getFeatFlag(), kSoftwareVideoFlags);
}

TEST_F(DecoderSelectionTest, WorkingHardwareDecoderIsKept)
{
    StandInHardwareDecoder::mode = Mode::FailsToFlush;
    auto reader = videoReader();
    ASSERT_EQ(reader->initDecoder(), 0);
    EXPECT_EQ(reader->getDecoder()->getFeatFlag() & kTarvoDecoderHardware, kTarvoDecoderHardware);
    EXPECT_EQ(reader->getReaderConfigRef().GetInt("software"), 0);
}

TEST_F(DecoderSelectionTest, SoftwareWantedFromTheStartNeverTriesHardware)
{
    struct Case
    {
        const char* name;
        bool configured;   // "software" = 1 in the reader's configuration
        bool abSetting;    // the A/B setting "is_force_sw_decode" = 1
    };
    const Case cases[] = {{"configuration", true, false}, {"A/B setting", false, true}};
    StandInHardwareDecoder::mode = Mode::RefusesConfiguration;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInHardwareDecoder::created = 0;
        log_.clear();
        if (c.abSetting)
            AVFRuntimeConfig::instance()->setABConfig(R"({"is_force_sw_decode": 1})");
        auto reader = videoReader();
        if (c.configured)
            reader->getReaderConfigRef().SetInt("software", 1);
        EXPECT_EQ(reader->initDecoder(), 0);
        AVFRuntimeConfig::instance()->setABConfig(R"({"is_force_sw_decode": 0})");
        EXPECT_EQ(StandInHardwareDecoder::created, 0);
        EXPECT_EQ(reader->getDecoder()->getFeatFlag(), kSoftwareVideoFlags);
        EXPECT_EQ(log_.count("is_force_sw_decode!"), c.abSetting ? 1 : 0);
        EXPECT_EQ(reader->getReaderConfigRef().GetInt("software"), 1);
    }
}

TEST_F(DecoderSelectionTest, LargeSquarePicturesSkipBrokenHardware)
{
    struct Case
    {
        int width;
        int height;
        bool hardwareTried;
    };
    // The product must exceed 3840 x 2880.
    const Case cases[] = {{3840, 2880, true}, {3840, 3840, false}};
    StandInHardwareDecoder::mode = Mode::RefusesConfiguration;
    AVFRuntimeConfig::instance()->setABConfig(R"({"force_4k_1:1_sw_decoder": 1})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        TestClipSpec spec;
        spec.streams = "v";
        spec.videoFrames = 1;
        spec.width = c.width;
        spec.height = c.height;
        const std::string path = TestClips::scratch("reader_" + std::to_string(c.height) + ".mp4");
        ASSERT_EQ(TestClipWriter::write(path, spec), "");
        StandInHardwareDecoder::created = 0;
        auto reader = videoReader(path);
        EXPECT_EQ(reader->initDecoder(), 0);
        EXPECT_EQ(StandInHardwareDecoder::created, c.hardwareTried ? 1 : 0);
    }
    AVFRuntimeConfig::instance()->setABConfig(R"({"force_4k_1:1_sw_decoder": 0})");
}

TEST_F(DecoderSelectionTest, InitialPositionThatCannotBeReachedFailsTheStart)
{
    StandInHardwareDecoder::mode = Mode::FailsToFlush;
    auto reader = videoReader();
    EXPECT_EQ(reader->initDecoder(seconds(1, 2)), -5);
    EXPECT_EQ(reader->getErrorCode(), -5);
}

TEST_F(DecoderSelectionTest, DecoderThatDidNotStartIsNotReadFrom)
{
    StandInHardwareDecoder::mode = Mode::FailsToStart;
    auto reader = videoReader();
    EXPECT_EQ(reader->initDecoder(), -5);
    EXPECT_EQ(reader->getNextFrame(0), nullptr);
    EXPECT_EQ(reader->getErrorCode(), -14);
    EXPECT_EQ(reader->getNextFrame(seconds(1), seconds(0), 0), nullptr);
    EXPECT_EQ(reader->seek(seconds(1), seconds(0), 0), -14);
    EXPECT_EQ(reader->getSeekFrame(seconds(1), seconds(0), 0), nullptr);
}

TEST_F(DecoderSelectionTest, MissingColourDepthIsReportedPerVideoDecoder)
{
    auto video = std::make_unique<TarvoStreamReader>();
    ASSERT_GE(video->openDemuxer(TestClips::path("va.mp4")), 0);
    ASSERT_EQ(video->selectDefaultVideoTrack(), 0);
    ASSERT_EQ(video->initDecoder(), 0);
    video->uninitDecoder();
    ASSERT_EQ(video->initDecoder(), 0);
    EXPECT_EQ(log_.count("You Forgot Set output_color_depth to Stream Reader!"), 2);

    log_.clear();
    auto audio = std::make_unique<TarvoStreamReader>();
    ASSERT_GE(audio->openDemuxer(TestClips::path("va.mp4")), 0);
    ASSERT_EQ(audio->selectDefaultAudioTrack(), 0);
    ASSERT_EQ(audio->initDecoder(), 0);
    EXPECT_EQ(log_.count("You Forgot"), 0);
}

TEST_F(DecoderSelectionTest, CallsOutOfOrderAreRefused)
{
    TarvoStreamReader reader;
    EXPECT_EQ(reader.selectTrack(0), -22);
    EXPECT_EQ(reader.selectDefaultVideoTrack(), -22);
    EXPECT_EQ(reader.initDecoder(), -22);
    EXPECT_EQ(reader.getNextFrame(0), nullptr);
    EXPECT_EQ(reader.getErrorCode(), -14);
    EXPECT_EQ(reader.seek(seconds(0), seconds(0), 0), -14);
    EXPECT_EQ(reader.getStreamFormat(nullptr), nullptr);

    ASSERT_GE(reader.openDemuxer(TestClips::path("va.mp4")), 0);
    // Opened, but no track chosen yet.
    EXPECT_EQ(reader.initDecoder(), -22);
    // A track that is no audio or video stream of the file.
    EXPECT_LT(reader.selectTrack(7), 0);
    EXPECT_EQ(reader.initDecoder(), -22);
}

TEST_F(DecoderSelectionTest, FileCannotChangeWhileDecoding)
{
    auto reader = videoReader();
    ASSERT_EQ(reader->initDecoder(), 0);
    const auto info = reader->getFileInfo();
    EXPECT_EQ(reader->openDemuxer(TestClips::path("v.mp4")), -16);
    EXPECT_EQ(reader->getFileInfo(), info);
    EXPECT_NE(reader->getNextFrame(0), nullptr);

    reader->uninitDecoder();
    EXPECT_GE(reader->openDemuxer(TestClips::path("v.mp4")), 0);
    EXPECT_NE(reader->getFileInfo(), info);
}

TEST_F(DecoderSelectionTest, UnopenableFileLeavesNoDemuxer)
{
    TarvoStreamReader reader;
    EXPECT_LT(reader.openDemuxer(TestClips::scratch("missing.mp4")), 0);
    EXPECT_FALSE(reader.isDemuxerOpened());
    EXPECT_LT(reader.getErrorCode(), 0);
    EXPECT_EQ(reader.getFileInfo(), nullptr);
}

} // namespace
