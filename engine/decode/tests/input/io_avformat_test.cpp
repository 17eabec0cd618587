#include "input/FFConcatList.h"
#include "input/tarvo_avformat.h"

#include "wrappers/MltProducer.h"
#include "TestClips.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string concatUrl(const std::vector<std::string>& paths)
{
    return Mlt::Producer::concatProducerPath(paths);
}

int64_t countPackets(AVFormatContext* context, int stream)
{
    AVPacket* packet = av_packet_alloc();
    int64_t count = 0;
    while (av_read_frame(context, packet) >= 0) {
        count += packet->stream_index == stream ? 1 : 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return count;
}

} // namespace

TEST(FFConcatList, ParsesOnlyTheFormTheEngineWrites)
{
    struct Case
    {
        const char* text;
        bool valid;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"ffconcat version 1.0\nfile '/a.mp4'\nfile '/b c.mp4'\n", true, {"/a.mp4", "/b c.mp4"}},
        {"ffconcat version 1.0\r\nfile '/a.mp4'\r\n", true, {"/a.mp4"}},
        {"ffconcat version 1.0\nfile '/it'\\''s.mp4'\n", true, {"/it's.mp4"}},
        {"ffconcat version 1.0\n", true, {}},
        {"", false, {}},
        {"file '/a.mp4'\n", false, {}},
        {"ffconcat version 1.0\nfile /a.mp4\n", false, {}},
        {"ffconcat version 1.0\nfile '/a.mp4\n", false, {}},
        {"ffconcat version 1.0\nfile '/a.mp4' x\n", false, {}},
        {"ffconcat version 1.0\nfile ''\n", false, {}},
        {"ffconcat version 1.0\nfile '/a\tb.mp4'\n", false, {}},
        {"ffconcat version 1.0\nfile '/a.mp4'\noption safe 1\n", false, {}},
        {"ffconcat version 1.0\nfile '/a.mp4'\nduration 3\n", false, {}},
    };
    for (const Case& c : cases) {
        const auto paths = tarvo::FFConcatList::parse(c.text);
        EXPECT_EQ(paths.has_value(), c.valid) << c.text;
        if (paths)
            EXPECT_EQ(*paths, c.paths) << c.text;
    }
}

TEST(FFConcatList, ReadsBackWhatTheProducerWrites)
{
    const std::vector<std::string> paths = {"/media/a.mp4", "/media/it's here.mp4", "/m/'quoted'/x.mov"};
    const std::string url = concatUrl(paths);
    ASSERT_EQ(url.rfind("fileConcat:", 0), 0u);
    EXPECT_EQ(tarvo::FFConcatList::parse(url.substr(11)), paths);
    EXPECT_EQ(concatUrl({"/a\n.mp4"}), ""); // the writer refuses what the reader would refuse
}

TEST(TarvoAvformatOpenInput, PlainPathBehavesAsFFmpeg)
{
    AVFormatContext* context = nullptr;
    ASSERT_EQ(tarvo_avformat_open_input(&context, TestClips::path("va.mp4").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(avformat_is_mov(context), 1);
    EXPECT_EQ(context->nb_streams, 2u);
    tarvo_avformat_close_input(&context);
    EXPECT_EQ(context, nullptr);
    tarvo_avformat_close_input(&context); // null is ignored
    tarvo_avformat_close_input(nullptr);
}

TEST(TarvoAvformatOpenInput, AddsTheFixedOptionsToTheCallersDictionary)
{
    AVDictionary* options = nullptr;
    AVFormatContext* context = nullptr;
    ASSERT_EQ(tarvo_avformat_open_input(&context, TestClips::path("va.mp4").c_str(), nullptr, &options), 0);
    const AVDictionaryEntry* force = av_dict_get(options, "forceConcat", nullptr, 0);
    ASSERT_NE(force, nullptr);
    EXPECT_STREQ(force->value, "1");
    // The path checks of the concatenation reader stay on for anything but an engine list.
    EXPECT_EQ(av_dict_get(options, "safe", nullptr, 0), nullptr);
    av_dict_free(&options);
    tarvo_avformat_close_input(&context);
}

TEST(TarvoAvformatOpenInput, ConcatListOpensTwoFilesAsOneClip)
{
    AVFormatContext* single = nullptr;
    ASSERT_EQ(tarvo_avformat_open_input(&single, TestClips::path("v.mp4").c_str(), nullptr, nullptr), 0);
    const int64_t perFile = countPackets(single, 0);
    tarvo_avformat_close_input(&single);

    // A quote in a file name travels escaped through the list.
    const std::string quoted = TestClips::scratch("it's v.mp4");
    std::filesystem::copy_file(TestClips::path("v.mp4"), quoted, std::filesystem::copy_options::overwrite_existing);
    const std::string url = concatUrl({TestClips::path("v.mp4"), quoted});
    AVFormatContext* context = nullptr;
    ASSERT_EQ(tarvo_avformat_open_input(&context, url.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(avformat_is_mov(context), 0);
    EXPECT_STREQ(context->iformat->name, "concat");
    EXPECT_EQ(countPackets(context, 0), 2 * perFile);
    tarvo_avformat_close_input(&context);
    EXPECT_EQ(context, nullptr);
}

TEST(TarvoAvformatOpenInput, FailuresLeaveNoContext)
{
    struct Case
    {
        std::string url;
        bool callerContext;
    };
    const std::string missing = TestClips::scratch("missing.mp4");
    const Case cases[] = {
        {"fileConcat:", false},
        {"fileConcat:", true},
        {"fileConcat:ffconcat version 1.0\nfile '" + missing + "'\n", false},
        {"fileConcat:ffconcat version 1.0\nfile " + missing + "\n", true},
        {"fileConcat:ffconcat version 1.0\nfile 'subfile:,start,0,end,1,:" + missing + "'\noption x y\n", false},
        {"fileConcat" + missing, false},
        {missing, true},
    };
    for (const Case& c : cases) {
        AVFormatContext* context = c.callerContext ? avformat_alloc_context() : nullptr;
        EXPECT_LT(tarvo_avformat_open_input(&context, c.url.c_str(), nullptr, nullptr), 0) << c.url;
        EXPECT_EQ(context, nullptr) << c.url;
    }
}

TEST(TarvoAvformatOpenInput, InvalidListIsRefusedBeforeAnyFileIsOpened)
{
    const std::string url =
        "fileConcat:ffconcat version 1.0\nfile '" + TestClips::path("v.mp4") + "'\ninpoint 0.5\n";
    AVFormatContext* context = nullptr;
    EXPECT_EQ(tarvo_avformat_open_input(&context, url.c_str(), nullptr, nullptr), AVERROR_INVALIDDATA);
    EXPECT_EQ(context, nullptr);
}

TEST(AvformatIsMov, OnlyForTheMp4Reader)
{
    struct Case
    {
        std::string name;
        int mov;
    };
    const Case cases[] = {{"va.mp4", 1}, {"va.mov", 1}, {"va.mkv", 0}};
    for (const Case& c : cases) {
        AVFormatContext* context = nullptr;
        ASSERT_EQ(avformat_open_input(&context, TestClips::path(c.name).c_str(), nullptr, nullptr), 0) << c.name;
        EXPECT_EQ(avformat_is_mov(context), c.mov) << c.name;
        avformat_close_input(&context);
    }
    EXPECT_EQ(avformat_is_mov(nullptr), 0);
    AVFormatContext* unopened = avformat_alloc_context();
    EXPECT_EQ(avformat_is_mov(unopened), 0);
    avformat_free_context(unopened);
}
