// Whether a frame was requested by a seek: the frame's own marks first, then its consumer
// frame's.

#include "../../../core/base/tests/tarvo_log_capture.h"

#include "mlt_frame.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

namespace {

struct Marks
{
    bool present;
    int fromSeek;
    int64_t seekFlag;
};

void mark(mlt_frame frame, const Marks& marks)
{
    if (!marks.present)
        return;
    mlt_properties_set_int(mlt_frame_properties(frame), "seek.from_seek", marks.fromSeek);
    mlt_properties_set_int64(mlt_frame_properties(frame), "seek.seek_flag", marks.seekFlag);
}

struct SeekCase
{
    const char* name;
    Marks own;
    bool hasConsumerFrame;
    Marks consumer;
    int fromSeek;
    int64_t seekFlag;
};

const SeekCase kCases[] = {
    {"OwnMarksWin", {true, 1, 5}, true, {true, 0, 9}, 1, 5},
    {"OwnZeroMarksStillWin", {true, 0, 0}, true, {true, 1, 7}, 0, 0},
    {"ConsumerFrameMarks", {false, 0, 0}, true, {true, 1, int64_t(1) << 40}, 1, int64_t(1) << 40},
    {"ConsumerFrameWithoutMarks", {false, 0, 0}, true, {false, 0, 0}, 0, 0},
    // The consumer's own frame (no link) without marks was not asked for by a seek; that is no
    // failure of any kind.
    {"UnlinkedFrameIsTheConsumersOwn", {false, 0, 0}, false, {false, 0, 0}, 0, 0},
};

class SeekStatus : public ::testing::TestWithParam<SeekCase>
{
};

TEST_P(SeekStatus, Table)
{
    const SeekCase& c = GetParam();
    mlt_frame frame = mlt_frame_init(nullptr);
    mlt_frame consumer = mlt_frame_init(nullptr);
    mark(frame, c.own);
    mark(consumer, c.consumer);
    if (c.hasConsumerFrame)
        mlt_frame_set_consumer_frame(frame, consumer);

    TarvoLogCapture log;
    int fromSeek = -7;
    int64_t seekFlag = -7;
    mlt_frame_get_seek_status(frame, &fromSeek, &seekFlag);
    EXPECT_EQ(fromSeek, c.fromSeek);
    EXPECT_EQ(seekFlag, c.seekFlag);
    EXPECT_FALSE(log.contains("[Fatal]"));
    mlt_frame_close(consumer);
    mlt_frame_close(frame);
}

INSTANTIATE_TEST_SUITE_P(Frames, SeekStatus, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

TEST(SeekStatusTest, MissingArgumentsWriteNothing)
{
    mlt_frame frame = mlt_frame_init(nullptr);
    TarvoLogCapture log;
    int fromSeek = 3;
    int64_t seekFlag = 4;
    mlt_frame_get_seek_status(nullptr, &fromSeek, &seekFlag);
    mlt_frame_get_seek_status(frame, nullptr, &seekFlag);
    mlt_frame_get_seek_status(frame, &fromSeek, nullptr);
    EXPECT_EQ(fromSeek, 3);
    EXPECT_EQ(seekFlag, 4);
    EXPECT_TRUE(log.contains("[Fatal] bad param"));
    mlt_frame_close(frame);
}

} // namespace
