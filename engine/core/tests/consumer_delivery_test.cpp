// Frame delivery of the consumer base: the synchronous, read-ahead and worker modes hand out
// every frame in order; the read-ahead queue depth, prefill, pausing with seeks, the end of the
// window, purging and stopping; the drop decisions of both threaded modes, checked as tables.
#include "consumer_test_support.h"

#include "internal/ReadAheadPacer.h"
#include "internal/WorkerDropPolicy.h"
#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace consumer_test;
using mlt::internal::ReadAheadPacer;
using mlt::internal::WorkerDropPolicy;

constexpr int kSeekHint = 64;
constexpr int kPreviewHint = 16;

int frameInt(mlt_frame frame, const char *name)
{
    return mlt_properties_get_int(mlt_frame_properties(frame), name);
}

class DeliveryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        profile_ = makeProfile();
        consumer_ = newDriven(profile_);
    }

    void TearDown() override
    {
        mlt_consumer_stop(consumer_);
        mlt_consumer_close(consumer_);
        mlt_producer_close(producer_);
        mlt_profile_close(profile_);
        EngineTest::TearDown();
    }

    Source *Connect(int frames, int eof = 0)
    {
        producer_ = newSource(profile_, frames, eof);
        mlt_consumer_connect(consumer_, mlt_producer_service(producer_));
        return sourceOf(producer_);
    }

    void Start(int realTime, int buffer = 1)
    {
        mlt_properties_set_int(Bag(), "real_time", realTime);
        mlt_properties_set_int(Bag(), "buffer", buffer);
        ASSERT_EQ(mlt_consumer_start(consumer_), 0);
    }

    // The next frame, owned by the caller.
    mlt_frame Take()
    {
        mlt_frame frame = mlt_consumer_rt_frame(consumer_);
        EXPECT_NE(frame, nullptr);
        return frame;
    }

    // Takes one frame and returns its position.
    mlt_position TakePosition()
    {
        mlt_frame frame = Take();
        const mlt_position position = frame ? mlt_frame_get_position(frame) : -1;
        mlt_frame_close(frame);
        return position;
    }

    mlt_properties Bag() { return mlt_consumer_properties(consumer_); }

    mlt_profile profile_ = nullptr;
    mlt_consumer consumer_ = nullptr;
    mlt_producer producer_ = nullptr;
};

struct ModeCase
{
    int real_time;
    bool every_frame_rendered; // the threads rendered each frame's image before handing it out
    int threads_started;
    int threads_stopped; // after mlt_consumer_stop
};

class EveryModeTest : public DeliveryTest, public testing::WithParamInterface<ModeCase>
{
};

TEST_P(EveryModeTest, DeliversEveryFrameInOrder)
{
    const ModeCase &mode = GetParam();
    constexpr int kFrames = 10;
    Connect(kFrames);
    EventCounter events(Bag(), {"consumer-thread-started", "consumer-thread-stopped"});
    Start(mode.real_time);
    for (int index = 0; index < kFrames; ++index) {
        SCOPED_TRACE(index);
        mlt_frame frame = Take();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(mlt_frame_get_position(frame), index * kStep);
        if (mode.real_time == 0) {
            EXPECT_EQ(frameInt(frame, "rendered"), 1);
            EXPECT_EQ(frameInt(frame, "image_calls"), 0) << "the synchronous caller renders itself";
        }
        if (mode.every_frame_rendered) {
            EXPECT_EQ(frameInt(frame, "rendered"), 1);
            EXPECT_EQ(frameInt(frame, "image_calls"), 1);
        }
        mlt_frame_close(frame);
    }
    mlt_consumer_stop(consumer_);
    EXPECT_EQ(events.count("consumer-thread-started"), mode.threads_started);
    EXPECT_EQ(events.count("consumer-thread-stopped"), mode.threads_stopped);
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryModeTest,
                         testing::Values(ModeCase{0, false, 1, 0}, ModeCase{1, false, 1, 1},
                                         ModeCase{-1, true, 1, 1}, ModeCase{3, false, 3, 3},
                                         ModeCase{-3, true, 3, 3}, ModeCase{2, false, 2, 2},
                                         ModeCase{-2, true, 2, 2}));

TEST_F(DeliveryTest, ReadAheadQueueNeverHoldsMoreThanBufferPlusOne)
{
    constexpr int kBuffer = 4;
    profile_->is_preview = 1;
    Connect(100);
    Start(-1, kBuffer);
    for (int index = 0; index < 40; ++index) {
        mlt_frame frame = Take();
        ASSERT_NE(frame, nullptr);
        const int hints = frameInt(frame, "hints");
        // The depth in the hints is the queue before the frame joined it.
        EXPECT_LE(hints >> 8, kBuffer) << "frame " << index;
        if (index > 0) {
            EXPECT_EQ(hints & kPreviewHint, kPreviewHint);
        }
        EXPECT_EQ(hints & kSeekHint, 0);
        mlt_frame_close(frame);
    }
}

TEST_F(DeliveryTest, FirstFrameWaitsOnlyForThePrefill)
{
    Source *source = Connect(100);
    source->gate_at = 2; // the third frame is not made until the test allows it
    mlt_properties_set_int(Bag(), "prefill", 2);
    Start(-1, 8);
    // Waiting for the whole buffer of 8 would never return.
    EXPECT_EQ(TakePosition(), 0);
    EXPECT_EQ(source->producedCount(), 2u);
    source->open();
}

TEST_F(DeliveryTest, PausedConsumerProducesOneMutedFramePerSeekAndKeepsAtMostThree)
{
    Source *source = Connect(100);
    Start(-1);
    EXPECT_EQ(TakePosition(), 0);
    // Holding the production lock, no frame is half made while pausing.
    mlt_consumer_lock_thread_frame(consumer_);
    mlt_consumer_pause(consumer_);
    mlt_consumer_unlock_thread_frame(consumer_);

    mlt_consumer_seek(consumer_, 5000, 1);
    mlt_frame frame = Take();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mlt_frame_get_position(frame), 5000);
    EXPECT_EQ(frameInt(frame, "seeking"), 1);
    EXPECT_EQ(frameInt(frame, "test_audio"), 1);
    EXPECT_EQ(frameInt(frame, "hints") & kSeekHint, kSeekHint);
    mlt_frame_close(frame);

    const mlt_position seeks[] = {1000, 2000, 3000, 4000, 6000};
    for (mlt_position position : seeks) {
        const size_t made = source->producedCount();
        mlt_consumer_seek(consumer_, position, 1);
        source->waitProduced(made + 1);
        // Once the production lock is free again, the frame is queued.
        mlt_consumer_lock_thread_frame(consumer_);
        mlt_consumer_unlock_thread_frame(consumer_);
    }
    EXPECT_EQ(TakePosition(), 3000);
    EXPECT_EQ(TakePosition(), 4000);
    EXPECT_EQ(TakePosition(), 6000);
    // Nothing was made between the seeks: the next frame is the next seek's.
    mlt_consumer_seek(consumer_, 7000, 1);
    EXPECT_EQ(TakePosition(), 7000);
}

TEST_F(DeliveryTest, EndOfWindowMarksTheLastFrameAndPausesUntilASeek)
{
    constexpr int kFrames = 5;
    Connect(kFrames, 0);
    PropertyWaiter paused(Bag(), "pause", 1);
    Start(-1);
    for (int index = 0; index < kFrames; ++index) {
        mlt_frame frame = Take();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(mlt_frame_get_position(frame), index * kStep);
        EXPECT_EQ(frameInt(frame, "eof"), index == kFrames - 1 ? 1 : 0);
        mlt_frame_close(frame);
    }
    paused.wait();
    EXPECT_EQ(mlt_properties_get_int(Bag(), "eof_reached"), 1);
    EXPECT_EQ(mlt_producer_get_speed(producer_), 0.0);

    mlt_consumer_seek(consumer_, 1000, 1);
    EXPECT_EQ(mlt_properties_get_int(Bag(), "eof_reached"), 0);
    mlt_frame frame = Take();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(mlt_frame_get_position(frame), 1000);
    EXPECT_EQ(frameInt(frame, "seeking"), 1);
    mlt_frame_close(frame);
    mlt_consumer_stop(consumer_); // before the waiter goes
}

TEST_F(DeliveryTest, PurgeDropsTheQueueAndTheNextFrameInFlight)
{
    Source *source = Connect(100);
    Start(-1, 2);
    EXPECT_EQ(TakePosition(), 0);
    mlt_consumer_lock_thread_frame(consumer_);
    const mlt_position last = source->lastProduced();
    mlt_consumer_purge(consumer_);
    mlt_consumer_unlock_thread_frame(consumer_);
    EXPECT_EQ(TakePosition(), last + 2 * kStep);
}

struct DepthCase
{
    int real_time;
    int buffer;
    size_t depth;
};

class WorkerDepthTest : public DeliveryTest, public testing::WithParamInterface<DepthCase>
{
};

TEST_P(WorkerDepthTest, FirstCallFillsTheQueueToItsDepth)
{
    const DepthCase &entry = GetParam();
    Source *source = Connect(100);
    Start(entry.real_time, entry.buffer);
    EXPECT_EQ(TakePosition(), 0);
    // The first call fetches the whole depth on the caller's thread before it returns.
    EXPECT_EQ(source->producedCount(), entry.depth);
}

INSTANTIATE_TEST_SUITE_P(Depths, WorkerDepthTest,
                         testing::Values(DepthCase{3, 1, 11}, DepthCase{-3, 1, 11}, DepthCase{-2, 10, 10},
                                         DepthCase{2, 3, 6}));

TEST_F(DeliveryTest, WorkerModeAppliesASeekAskedForWhileRunning)
{
    Connect(100);
    Start(-2, 1);
    EXPECT_EQ(TakePosition(), 0);
    mlt_consumer_seek(consumer_, 50000, 0);
    // The frames fetched before the seek come first; then the producer continues there.
    mlt_position position = 0;
    for (int index = 0; index < 20 && position < 50000; ++index)
        position = TakePosition();
    EXPECT_EQ(position, 50000);
    EXPECT_EQ(mlt_properties_get_position(Bag(), "seek_position"), -1);
}

TEST_F(DeliveryTest, ReaderBlockedInRtFrameReturnsWhenStopRuns)
{
    Source *source = Connect(100);
    source->gate_at = 1;
    mlt_frame taken = nullptr;
    bool gateOpenAtReturn = true;
    Start(-1, 3);
    std::thread reader([&] {
        taken = mlt_consumer_rt_frame(consumer_);
        std::lock_guard<std::mutex> hold(source->lock);
        gateOpenAtReturn = source->gate_open;
    });
    // The read-ahead thread is made inside the reader's call, so the reader is in there now,
    // waiting for three frames of which only one can be made.
    source->waitAtGate();
    drivenOf(consumer_)->on_stop = [&] {
        reader.join();
        source->open();
    };
    mlt_consumer_stop(consumer_);
    drivenOf(consumer_)->on_stop = nullptr;
    EXPECT_FALSE(gateOpenAtReturn);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(mlt_frame_get_position(taken), 0);
    mlt_frame_close(taken);
}

TEST_F(DeliveryTest, ConcurrentStopsJoinTheThreadOnceAndTheConsumerRestarts)
{
    Connect(100);
    EventCounter events(Bag(), {"consumer-thread-started", "consumer-thread-stopped"});
    Start(1);
    EXPECT_EQ(TakePosition(), 0);
    std::thread first([&] { mlt_consumer_stop(consumer_); });
    std::thread second([&] { mlt_consumer_stop(consumer_); });
    first.join();
    second.join();
    EXPECT_EQ(events.count("consumer-thread-stopped"), 1);

    mlt_consumer_stopped(consumer_);
    mlt_producer_seek(producer_, 0);
    Start(1);
    EXPECT_EQ(TakePosition(), 0);
    mlt_consumer_stop(consumer_);
    EXPECT_EQ(events.count("consumer-thread-started"), 2);
    EXPECT_EQ(events.count("consumer-thread-stopped"), 2);
}

TEST_F(DeliveryTest, FrameEventsSurroundEveryRenderOfTheReadAheadThread)
{
    Connect(100);
    EventCounter events(Bag(), {"consumer-frame-render", "consumer-frame-rendered"});
    Start(-1);
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(TakePosition(), index * kStep);
    mlt_consumer_stop(consumer_);
    const std::vector<mlt_position> render = events.positions("consumer-frame-render");
    ASSERT_GE(render.size(), 5u);
    EXPECT_EQ(events.positions("consumer-frame-rendered"), render);
    for (size_t index = 0; index < render.size(); ++index)
        EXPECT_EQ(render[index], static_cast<mlt_position>(index) * kStep);
}

struct FormatCase
{
    const char *image_name;
    const char *audio_name;
    int preview_format; // 0: none
    mlt_image_format image;
    mlt_audio_format audio;
};

class RenderFormatTest : public DeliveryTest, public testing::WithParamInterface<FormatCase>
{
};

TEST_P(RenderFormatTest, ThreadsRenderInTheConsumersFormats)
{
    const FormatCase &entry = GetParam();
    Connect(100);
    mlt_properties_set(Bag(), "mlt_image_format", entry.image_name);
    mlt_properties_set(Bag(), "mlt_audio_format", entry.audio_name);
    if (entry.preview_format) {
        mlt_properties_set_int(Bag(), "preview_off", 1);
        mlt_properties_set_int(Bag(), "preview_format", entry.preview_format);
    }
    Start(-1);
    for (int index = 0; index < 2; ++index) {
        mlt_frame frame = Take();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frameInt(frame, "requested_format"), entry.image);
        EXPECT_EQ(frameInt(frame, "requested_audio_format"), entry.audio);
        EXPECT_GT(frameInt(frame, "requested_samples"), 0);
        mlt_frame_close(frame);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderFormatTest,
    testing::Values(FormatCase{"rgb24", "s16", 0, mlt_image_rgb24, mlt_audio_s16},
                    FormatCase{"rgb24a", "s32", 0, mlt_image_rgb24a, mlt_audio_s32},
                    FormatCase{"yuv420p", "s32le", 0, mlt_image_yuv420p, mlt_audio_s32le},
                    FormatCase{"none", "float", 0, mlt_image_none, mlt_audio_float},
                    FormatCase{"glsl", "f32le", 0, mlt_image_glsl_texture, mlt_audio_f32le},
                    FormatCase{"yuv422", "u8", 0, mlt_image_yuv422, mlt_audio_u8},
                    FormatCase{"anything", "anything", 0, mlt_image_yuv422, mlt_audio_s16},
                    FormatCase{"glsl", "s16", mlt_image_rgb24a, mlt_image_rgb24a, mlt_audio_s16}));

// ---- drop decisions -----------------------------------------------------------------------

using Choice = ReadAheadPacer::Choice;

// Raises the lag by half a frame per step: a pass at half the buffer, then ever smaller
// depths below it.
void raiseLag(ReadAheadPacer &pacer, int halfBuffer, int steps)
{
    pacer.queued(1000, halfBuffer);
    for (int step = 1; step <= steps; ++step)
        pacer.queued(1000 + step * 1000, halfBuffer - step);
}

TEST(ReadAheadPacerTest, RendersEveryFrameWhileTheReaderKeepsUp)
{
    ReadAheadPacer pacer(4, 5);
    for (int pass = 0; pass < 20; ++pass) {
        EXPECT_EQ(pacer.choose(false), Choice::kRender);
        pacer.queued(pass * 1000, 3); // the queue does not shrink
        EXPECT_EQ(pacer.lag(), 0.0);
    }
}

TEST(ReadAheadPacerTest, UnderASteadyLagRendersOneFrameInLagAndLogsPastDropMax)
{
    ReadAheadPacer pacer(40, 1); // half 20
    raiseLag(pacer, 20, 6);
    ASSERT_EQ(pacer.lag(), 3.0);
    const Choice expected[] = {Choice::kRender, Choice::kSkip, Choice::kRender, Choice::kSkip,
                               Choice::kSkipPastDropMax, Choice::kRender, Choice::kSkip, Choice::kSkipPastDropMax,
                               Choice::kRender};
    const double debts[] = {2, 1, 3, 2, 1, 3, 2, 1, 3};
    for (size_t index = 0; index < std::size(expected); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pacer.choose(false), expected[index]);
        EXPECT_EQ(pacer.debt(), debts[index]);
    }
    // A forced frame is rendered whatever the debt, and adds to it.
    EXPECT_EQ(pacer.choose(true), Choice::kRender);
    EXPECT_EQ(pacer.debt(), 5.0);
    EXPECT_EQ(pacer.skippedInARow(), 0);
}

TEST(ReadAheadPacerTest, LagFollowsTheQueueDepthWithinItsBounds)
{
    struct Step
    {
        mlt_position position;
        int depth;
        double lag;
    };
    // buffer 8: half 4.
    const Step steps[] = {
        {1000, 6, 0.0},  // deeper than before: falls, not below 0
        {2000, 5, 0.0},  // shallower but not below half: unchanged
        {3000, 3, 0.5},  // below half and shallower: rises
        {4000, 2, 1.0},  //
        {5000, 1, 1.5},  //
        {6000, 1, 1.0},  // not shallower: falls
        {7000, 0, 1.5},  //
        {0, 0, 0.0},     // position 0 starts again from 0
    };
    ReadAheadPacer pacer(8, 5);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.position);
        pacer.queued(step.position, step.depth);
        EXPECT_EQ(pacer.lag(), step.lag);
    }
    ReadAheadPacer steep(60, 5);
    raiseLag(steep, 30, 20);
    EXPECT_EQ(steep.lag(), 6.0) << "the lag stops at 6";
}

struct DropRow
{
    bool rendered;
    int head;
    int dropped;
    int rendered_in_a_row;
    WorkerDropPolicy::Action action;
    int depth; // for kIncreaseBuffer
};

void runDropRows(WorkerDropPolicy &policy, const WorkerDropPolicy::Input &base, const std::vector<DropRow> &rows)
{
    for (size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE("row " + std::to_string(index));
        const DropRow &row = rows[index];
        WorkerDropPolicy::Input input = base;
        input.rendered = row.rendered;
        const WorkerDropPolicy::Decision decision = policy.account(input);
        EXPECT_EQ(policy.processHead(), row.head);
        EXPECT_EQ(policy.consecutiveDropped(), row.dropped);
        EXPECT_EQ(policy.consecutiveRendered(), row.rendered_in_a_row);
        EXPECT_EQ(decision.action, row.action);
        if (row.action == WorkerDropPolicy::Action::kIncreaseBuffer) {
            EXPECT_EQ(decision.depth, row.depth);
        }
    }
}

TEST(WorkerDropPolicyTest, DropsMoveTheHeadBackThenRaiseTheDepthAndRendersMoveItForward)
{
    using Action = WorkerDropPolicy::Action;
    constexpr Action kNone = Action::kNone;
    WorkerDropPolicy policy;
    policy.reset();
    policy.setProcessHead(2);
    // Two threads, depth 11, drop_max 5, "buffer" 1, 30 frames per second.
    const WorkerDropPolicy::Input base{false, 2, 11, 5, true, 30.0};
    std::vector<DropRow> rows = {
        {false, 2, 1, 0, kNone, 0}, {false, 2, 2, 0, kNone, 0}, {false, 2, 3, 0, kNone, 0},
        // more than n dropped in a row: the head moves back, one frame per drop, up to depth - n
        {false, 3, 3, 0, kNone, 0}, {false, 4, 3, 0, kNone, 0}, {false, 5, 3, 0, kNone, 0},
        {false, 6, 3, 0, kNone, 0}, {false, 7, 3, 0, kNone, 0}, {false, 8, 3, 0, kNone, 0},
        {false, 9, 3, 0, kNone, 0}, {false, 9, 4, 0, kNone, 0}, {false, 9, 5, 0, kNone, 0},
        // past drop_max with a small buffer: deeper queue, and half a second of grace
        {false, 9, 15, 0, Action::kIncreaseBuffer, 13},
        // rendered frames: counted up to the head, then the head comes forward
        {true, 9, 0, 1, kNone, 0},
    };
    for (int count = 2; count <= 9; ++count)
        rows.push_back({true, 9, 0, count, kNone, 0});
    rows.push_back({true, 8, 0, 9, kNone, 0});
    rows.push_back({true, 7, 0, 9, kNone, 0});
    runDropRows(policy, base, rows);
}

TEST(WorkerDropPolicyTest, WithoutASmallBufferTooManyDropsForceTheNextFrame)
{
    using Action = WorkerDropPolicy::Action;
    constexpr Action kNone = Action::kNone;
    WorkerDropPolicy policy;
    policy.reset();
    policy.setProcessHead(2);
    const WorkerDropPolicy::Input base{false, 2, 6, 5, false, 30.0};
    runDropRows(policy, base,
                {{false, 2, 1, 0, kNone, 0},
                 {false, 2, 2, 0, kNone, 0},
                 {false, 2, 3, 0, kNone, 0},
                 {false, 3, 3, 0, kNone, 0},
                 {false, 4, 3, 0, kNone, 0},
                 {false, 4, 4, 0, kNone, 0},
                 {false, 4, 5, 0, kNone, 0},
                 {false, 4, 0, 0, Action::kForceFrame, 0},
                 {true, 4, 0, 1, kNone, 0}});
}

TEST(WorkerDropPolicyTest, ABufferAlreadyTenFramesPerThreadIsNotRaisedFurther)
{
    WorkerDropPolicy policy;
    policy.reset();
    policy.setProcessHead(2);
    // Two threads, depth 30 = 10 x (2 + 1), drop_max 0: the first drop is one too many.
    const WorkerDropPolicy::Input input{false, 2, 30, 0, true, 30.0};
    EXPECT_EQ(policy.account(input).action, WorkerDropPolicy::Action::kForceFrame);
    EXPECT_EQ(policy.consecutiveDropped(), 0);
}

} // namespace
