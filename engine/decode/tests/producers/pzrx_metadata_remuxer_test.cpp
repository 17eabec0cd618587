// The camera-metadata remuxer's C interface: jobs with and without a metadata track, the
// not-pzrx-only mode, progress, cancellation (which must leave no file) and null handling.

#include "FFmpegDemuxer.h"
#include "TestClips.h"
#include "pzrx_metadata_remuxer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr uint32_t kPzrx = MKTAG('p', 'z', 'r', 'x');

struct StreamCounts
{
    size_t video = 0;
    size_t audio = 0;
    size_t metadata = 0;
};

StreamCounts countStreams(const std::string& path)
{
    ffmpeg::FFmpegDemuxer demuxer;
    EXPECT_EQ(demuxer.open(path), 0) << path;
    return {demuxer.getVideoStreamIdxs().size(), demuxer.getAudioStreamIdxs().size(),
            demuxer.getMetaStreamIdxs(kPzrx).size()};
}

struct Progress
{
    std::vector<double> values;
    pzrx_metadata_remuxer_context* cancelOnFirst = nullptr;
};

void record(void* user, double progress)
{
    auto* seen = static_cast<Progress*>(user);
    seen->values.push_back(progress);
    if (seen->cancelOnFirst && seen->values.size() == 1)
        pzrx_metadata_remuxer_cancel(seen->cancelOnFirst);
}

struct JobCase
{
    const char* name;
    const char* metadataClip;
    int notPzrxOnly;
    int result;
    bool outputExists;
    size_t metadataTracks;
};

class RemuxJobTest : public ::testing::TestWithParam<JobCase>
{
};

TEST_P(RemuxJobTest, WritesTheMediaStreamsAndTheCameraTracks)
{
    const JobCase& c = GetParam();
    const std::string output = TestClips::scratch(std::string("remux-") + c.name + ".mp4");
    std::filesystem::remove(output);
    pzrx_metadata_remuxer_context* ctx =
        pzrx_metadata_remuxer_init(TestClips::path("va.mp4").c_str(), TestClips::path(c.metadataClip).c_str(),
                                   output.c_str());
    ASSERT_NE(ctx, nullptr);
    pzrx_metadata_remuxer_set_not_pzrx_only(ctx, c.notPzrxOnly);
    Progress progress;
    pzrx_metadata_remuxer_set_progress_callback(ctx, &progress, record);
    EXPECT_EQ(pzrx_metadata_remuxer_process(ctx), c.result);
    EXPECT_FLOAT_EQ(pzrx_metadata_remuxer_get_progress(ctx), 1.0f);
    pzrx_metadata_remuxer_destroy(ctx);
    ASSERT_EQ(std::filesystem::exists(output), c.outputExists);
    if (!c.outputExists)
        return;
    ASSERT_FALSE(progress.values.empty());
    EXPECT_DOUBLE_EQ(progress.values.back(), 1.0);
    const StreamCounts counts = countStreams(output);
    EXPECT_EQ(counts.video, 1u);
    EXPECT_EQ(counts.audio, 1u);
    EXPECT_EQ(counts.metadata, c.metadataTracks);
}

INSTANTIATE_TEST_SUITE_P(Jobs, RemuxJobTest,
                         ::testing::Values(JobCase{"with_track", "vam.mov", 0, 0, true, 1},
                                           JobCase{"without_track", "va.mp4", 0, AVERROR_STREAM_NOT_FOUND, false, 0},
                                           JobCase{"without_track_allowed", "va.mp4", 1, 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemuxCancelTest, ACancelledJobFailsAndLeavesNoFile)
{
    const std::string output = TestClips::scratch("remux-cancelled.mp4");
    pzrx_metadata_remuxer_context* ctx = pzrx_metadata_remuxer_init(
        TestClips::path("va.mp4").c_str(), TestClips::path("vam.mov").c_str(), output.c_str());
    ASSERT_NE(ctx, nullptr);
    Progress progress;
    progress.cancelOnFirst = ctx;
    pzrx_metadata_remuxer_set_progress_callback(ctx, &progress, record);
    EXPECT_EQ(pzrx_metadata_remuxer_process(ctx), AVERROR_EXIT);
    EXPECT_FLOAT_EQ(pzrx_metadata_remuxer_get_progress(ctx), 1.0f);
    pzrx_metadata_remuxer_destroy(ctx);
    EXPECT_FALSE(std::filesystem::exists(output));
    ASSERT_FALSE(progress.values.empty());
    EXPECT_LT(progress.values.back(), 1.0);
}

TEST(RemuxCancelTest, ACancelBeforeTheJobIsForgotten)
{
    const std::string output = TestClips::scratch("remux-early-cancel.mp4");
    pzrx_metadata_remuxer_context* ctx = pzrx_metadata_remuxer_init(
        TestClips::path("va.mp4").c_str(), TestClips::path("vam.mov").c_str(), output.c_str());
    ASSERT_NE(ctx, nullptr);
    pzrx_metadata_remuxer_cancel(ctx);
    EXPECT_EQ(pzrx_metadata_remuxer_process(ctx), 0);
    pzrx_metadata_remuxer_destroy(ctx);
    EXPECT_TRUE(std::filesystem::exists(output));
}

TEST(RemuxInterfaceTest, NullArgumentsAreRefusedOrIgnored)
{
    EXPECT_EQ(pzrx_metadata_remuxer_init(nullptr, "b", "c"), nullptr);
    EXPECT_EQ(pzrx_metadata_remuxer_init("a", nullptr, "c"), nullptr);
    EXPECT_EQ(pzrx_metadata_remuxer_init_with_inout("a", "b", nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(pzrx_metadata_remuxer_process(nullptr), AVERROR_BUG);
    EXPECT_EQ(pzrx_metadata_remuxer_get_progress(nullptr), 0.0f);
    pzrx_metadata_remuxer_cancel(nullptr);
    pzrx_metadata_remuxer_set_not_pzrx_only(nullptr, 1);
    pzrx_metadata_remuxer_set_progress_callback(nullptr, nullptr, nullptr);
    pzrx_metadata_remuxer_destroy(nullptr);
}

TEST(RemuxInterfaceTest, AMissingInputFailsWithoutOutput)
{
    const std::string output = TestClips::scratch("remux-missing.mp4");
    pzrx_metadata_remuxer_context* ctx =
        pzrx_metadata_remuxer_init_with_inout("/nonexistent/clip.mp4", TestClips::path("vam.mov").c_str(),
                                              output.c_str(), -5, -5, -5);
    ASSERT_NE(ctx, nullptr);
    EXPECT_LT(pzrx_metadata_remuxer_process(ctx), 0);
    pzrx_metadata_remuxer_destroy(ctx);
    EXPECT_FALSE(std::filesystem::exists(output));
}

} // namespace
