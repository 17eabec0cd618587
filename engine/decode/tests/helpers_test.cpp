#include "DebugPath.h"
#include "FFmpegInfos.h"
#include "FFmpegLog.h"
#include "InputUrl.h"
#include "MetaDataTag.h"

#include "../../core/base/tests/tarvo_log_capture.h"

#include <gtest/gtest.h>

#include <cctype>

TEST(FFmpegHelpers, FourCCPutsTheFirstCharacterInTheLowByte)
{
    EXPECT_EQ(ffmpeg::get_FourCC("pzrx"), 0x78727a70u);
    EXPECT_EQ(ffmpeg::get_FourCC("pzrx"), business::kMetaDataTag[0]);
    EXPECT_EQ(ffmpeg::get_FourCC("dbgi"), business::kMetaDataTag[1]);
    EXPECT_EQ(ffmpeg::get_FourCC("qlrx"), business::kMetaDataTag[2]);
}

TEST(FFmpegHelpers, InputProtocolsOfTheLinkedBuild)
{
    EXPECT_TRUE(ffmpeg::infos::isInputProtocolSupported("file"));
    EXPECT_TRUE(ffmpeg::infos::isInputProtocolSupported("http"));
    EXPECT_FALSE(ffmpeg::infos::isInputProtocolSupported("no-such-protocol"));
    EXPECT_FALSE(ffmpeg::infos::isInputProtocolSupported(""));
}

TEST(FFmpegHelpers, DebugOutputPathTakesAnOptionalTimeStamp)
{
    EXPECT_EQ(debug::getDebugFileBase("/tmp/out"), "/tmp/out");
    EXPECT_EQ(debug::buildDebugOutputPath("/tmp/out", ".mp4", false), "/tmp/out.mp4");
    // "/tmp/out_YYYYMMDD_HHMMSS.mp4"
    const std::string stamped = debug::buildDebugOutputPath("/tmp/out", ".mp4", true);
    ASSERT_EQ(stamped.size(), std::string("/tmp/out_20240101_120000.mp4").size()) << stamped;
    EXPECT_EQ(stamped.substr(0, 9), "/tmp/out_");
    EXPECT_EQ(stamped[17], '_');
    EXPECT_EQ(stamped.substr(24), ".mp4");
    for (size_t i : {9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamped[i]))) << stamped;
}

TEST(FFmpegLogBridge, PassesErrorsAndWorseIntoTheBaseLog)
{
    ffmpeg::register_log_callback();
    struct Case
    {
        int level;
        const char* expected; // null: dropped
    };
    const Case cases[] = {
        {AV_LOG_PANIC, "[FFmpegAVLog](PANIC)message 7"},
        {AV_LOG_FATAL, "[FFmpegAVLog](FATAL)message 7"},
        {AV_LOG_ERROR, "[FFmpegAVLog](ERROR)message 7"},
        {AV_LOG_WARNING, nullptr},
        {AV_LOG_INFO, nullptr},
        {AV_LOG_DEBUG, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TarvoLogCapture capture;
        av_log(nullptr, c.level, "message %d", 7);
        const auto lines = capture.taken();
        if (!c.expected) {
            EXPECT_TRUE(lines.empty()) << capture.all();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, TARVO_LOG_LEVEL_ERROR);
        EXPECT_NE(lines[0].text.find("[General]"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.expected), std::string::npos) << lines[0].text;
    }
}

TEST(FFmpegLogBridge, ErrorRecordsCarryTheirPlaceAndCode)
{
    TarvoLogCapture capture;
    ffmpeg::print_error_code(ffmpeg::ErrorInfo{"Reader.cpp", 42, "load", "cannot read", AV_LOG_ERROR, AVERROR(ENOENT)});
    ffmpeg::print_log(ffmpeg::ErrorInfo{"Reader.cpp", 43, "load", "plain", AV_LOG_ERROR, 0});
    EXPECT_TRUE(capture.contains("[Reader.cpp:42 in load()] cannot read (-2: No such file or directory)")) << capture.all();
    EXPECT_TRUE(capture.contains("[Reader.cpp:43 in load()] plain")) << capture.all();
}

TEST(InputUrl, NetworkInputsAreOpenedWithCertificateChecks)
{
    struct Case
    {
        const char* text;
        const char* protocol;
    };
    const Case cases[] = {
        {"/media/clip.mp4", ""},
        {"file:/media/clip.mp4", ""},
        {"http://example.invalid/clip.mp4", "http"},
        {"https://example.invalid/clip.mp4", "https"},
        {"httpsx://example.invalid/clip.mp4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ffmpeg::InputUrl url(c.text);
        EXPECT_EQ(url.networkProtocol(), c.protocol);
        AVDictionary* options = url.openOptions();
        if (!url.isNetwork()) {
            EXPECT_EQ(options, nullptr);
            continue;
        }
        const AVDictionaryEntry* verify = av_dict_get(options, "tls_verify", nullptr, AV_DICT_MATCH_CASE);
        ASSERT_NE(verify, nullptr);
        EXPECT_STREQ(verify->value, "1");
        const AVDictionaryEntry* timeout = av_dict_get(options, "timeout", nullptr, AV_DICT_MATCH_CASE);
        ASSERT_NE(timeout, nullptr);
        EXPECT_STREQ(timeout->value, "10000000");
        av_dict_free(&options);
    }
}
