// The filter base: defaults, processing with the position key, filters connected in a chain,
// window length, position and progress, activation across the window and chain notifications.
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A concrete filter that marks the frames it processed and records its notifications.
struct Probe
{
    struct mlt_filter_s filter;
    int processed;
    int purges;
    int last_value;
};

std::vector<std::string> g_notified;

mlt_frame probeProcess(mlt_filter self, mlt_frame frame)
{
    ++static_cast<Probe *>(self->child)->processed;
    mlt_properties_set_int(mlt_frame_properties(frame), "processed", 1);
    return frame;
}

void probeChainNotify(mlt_filter self, mlt_service_event event, void *value, void *)
{
    auto *probe = static_cast<Probe *>(self->child);
    g_notified.push_back("filter");
    if (event == mlt_service_purge_event) {
        ++probe->purges;
        probe->last_value = *static_cast<int *>(value);
    }
}

Probe *newProbe()
{
    auto *probe = static_cast<Probe *>(mlt_zero_alloc(sizeof(Probe)));
    EXPECT_EQ(mlt_filter_init(&probe->filter, probe), 0);
    probe->filter.process = probeProcess;
    probe->filter.chain_notify = probeChainNotify;
    return probe;
}

int failingGetFrame(mlt_producer self, mlt_frame *frame, int)
{
    *frame = mlt_frame_init(mlt_producer_service(self));
    mlt_properties_set_int(mlt_frame_properties(*frame), "broken", 1);
    mlt_producer_prepare_next(self);
    return 1;
}

void producerChainNotify(mlt_producer, mlt_service_event, void *, void *)
{
    g_notified.push_back("producer");
}

bool processed(mlt_frame frame)
{
    return mlt_properties_get_int(mlt_frame_properties(frame), "processed") == 1;
}

class FilterTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mlt_log_set_callback(nullptr);
        mlt_factory_close();
        mlt_factory_init(nullptr); // test images come from the memory pool
        g_notified.clear();
    }

    void TearDown() override
    {
        mlt_factory_close();
        mlt_log_set_output(1);
    }
};

TEST_F(FilterTest, NewFilterIsAlwaysActiveOnTrackZero)
{
    mlt_filter filter = mlt_filter_new();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(mlt_filter_get_in(filter), 0);
    EXPECT_EQ(mlt_filter_get_out(filter), 0);
    EXPECT_EQ(mlt_filter_get_track(filter), 0);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(filter), "priority"), 30000);
    EXPECT_EQ(mlt_filter_service(filter)->child, filter);
    mlt_filter_close(filter);
    mlt_filter_close(nullptr);
}

struct ProcessCase
{
    const char *name;
    const char *unique_id;
    bool disabled;
    bool has_process;
    const char *key;
    bool runs;
};

TEST_F(FilterTest, ProcessRecordsThePositionUnderTheFiltersKey)
{
    const ProcessCase cases[] = {
        {"plain", "7", false, true, "pos.7", true},
        {"long id is cut", "abcdefghijklmnopqrstuvwxyz", false, true, "pos.abcdefghijklmno", true},
        {"disabled", "7", true, true, "pos.7", false},
        {"no work of its own", "7", false, false, "pos.7", false},
    };
    for (const ProcessCase &c : cases) {
        SCOPED_TRACE(c.name);
        Probe *probe = newProbe();
        mlt_filter filter = &probe->filter;
        mlt_properties properties = mlt_filter_properties(filter);
        mlt_properties_set(properties, "_unique_id", c.unique_id);
        mlt_properties_set_position(properties, "in", 1000);
        if (c.disabled)
            mlt_properties_set_int(properties, "disable", 1);
        if (!c.has_process)
            filter->process = nullptr;
        mlt_frame frame = mlt_frame_init(nullptr);
        mlt_frame_set_position(frame, 1500);

        EXPECT_EQ(mlt_filter_process(filter, frame), frame);
        EXPECT_EQ(mlt_properties_get_position(mlt_frame_properties(frame), c.key), 1500);
        EXPECT_EQ(probe->processed, c.runs ? 1 : 0);
        EXPECT_EQ(mlt_filter_get_position(filter, frame), 500);
        mlt_frame_close(frame);
        mlt_filter_close(filter);
    }
}

struct ChainCase
{
    const char *name;
    int track;
    mlt_position in, out;
    int index;
    mlt_position position;
    bool runs;
};

TEST_F(FilterTest, ChainedFilterProcessesItsTrackInsideItsWindow)
{
    const ChainCase cases[] = {
        {"other track passes through", 1, 0, 0, 0, 0, false},
        {"own track", 1, 0, 0, 1, 0, true},
        {"every track", -1, 0, 0, 3, 0, true},
        {"before the window", 0, 1000, 2000, 0, 500, false},
        {"window start", 0, 1000, 2000, 0, 1000, true},
        {"window end", 0, 1000, 2000, 0, 2000, true},
        {"after the window", 0, 1000, 2000, 0, 2500, false},
        {"open end", 0, 1000, 0, 0, 90000, true},
    };
    for (const ChainCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_producer producer = mlt_producer_new(nullptr);
        Probe *probe = newProbe();
        mlt_filter filter = &probe->filter;
        mlt_filter_set_in_and_out(filter, 77, 88);
        ASSERT_EQ(mlt_filter_connect(filter, mlt_producer_service(producer), c.track == -1 ? 0 : c.track), 0);
        EXPECT_EQ(mlt_filter_get_in(filter), 0) << "connecting resets the window";
        EXPECT_EQ(mlt_filter_get_out(filter), 0);
        mlt_properties_set_int(mlt_filter_properties(filter), "track", c.track);
        mlt_filter_set_in_and_out(filter, c.in, c.out);
        mlt_producer_seek(producer, c.position);

        mlt_frame frame = nullptr;
        EXPECT_EQ(mlt_service_get_frame(mlt_filter_service(filter), &frame, c.index), 0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(mlt_frame_get_position(frame), c.position);
        EXPECT_EQ(processed(frame), c.runs);
        mlt_frame_close(frame);
        mlt_filter_close(filter);
        mlt_producer_close(producer);
    }
}

TEST_F(FilterTest, FailedPullOnTheFiltersTrackBecomesAnEmptyFrame)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    producer->get_frame = failingGetFrame;
    Probe *probe = newProbe();
    mlt_filter filter = &probe->filter;
    ASSERT_EQ(mlt_filter_connect(filter, mlt_producer_service(producer), 0), 0);
    EXPECT_EQ(mlt_filter_connect(filter, mlt_producer_service(producer), 1), 3) << "already connected";
    EXPECT_EQ(mlt_filter_get_track(filter), 0);

    mlt_frame frame = nullptr;
    EXPECT_EQ(mlt_service_get_frame(mlt_filter_service(filter), &frame, 0), 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(processed(frame));
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "broken"), 0) << "a fresh empty frame";
    mlt_frame_close(frame);

    EXPECT_EQ(mlt_service_get_frame(mlt_filter_service(filter), &frame, 1), 1) << "other tracks keep the failure";
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "broken"), 1);
    mlt_frame_close(frame);
    EXPECT_EQ(probe->processed, 0);
    mlt_filter_close(filter);
    mlt_producer_close(producer);
}

TEST_F(FilterTest, LengthCountsTheWindowInclusively)
{
    struct
    {
        mlt_position in, out, length;
    } const cases[] = {{100, 199, 100}, {100, 0, 0}, {100, -5, 0}, {0, 0, 0}};
    mlt_filter filter = mlt_filter_new();
    for (const auto &c : cases) {
        mlt_filter_set_in_and_out(filter, c.in, c.out);
        EXPECT_EQ(mlt_filter_get_length(filter), c.length) << c.in << ".." << c.out;
    }
    mlt_filter_close(filter);
}

// A filter attached to a filter attached to a cut of the window 1000 to 1999.
class FilterChainLength : public FilterTest
{
  protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        parent_ = mlt_producer_new(nullptr);
        mlt_properties_set_position(mlt_producer_properties(parent_), "length", 3000);
        mlt_producer_set_in_and_out(parent_, 0, 2999);
        cut_ = mlt_producer_cut(parent_, 1000, 1999);
        outer_ = mlt_filter_new();
        inner_ = mlt_filter_new();
        mlt_producer_attach(cut_, outer_);
        mlt_service_attach(mlt_filter_service(outer_), inner_);
        mlt_properties_set(mlt_filter_properties(inner_), "_unique_id", "9");
        frame_ = mlt_frame_init(nullptr);
        mlt_frame_set_position(frame_, 1500);
        mlt_properties_set_data(mlt_frame_properties(frame_), "_producer", cut_, 0, nullptr, nullptr);
    }

    void TearDown() override
    {
        mlt_frame_close(frame_);
        mlt_filter_close(inner_);
        mlt_filter_close(outer_);
        mlt_producer_close(cut_);
        mlt_producer_close(parent_);
        FilterTest::TearDown();
    }

    mlt_producer parent_ = nullptr;
    mlt_producer cut_ = nullptr;
    mlt_filter outer_ = nullptr;
    mlt_filter inner_ = nullptr;
    mlt_frame frame_ = nullptr;
};

TEST_F(FilterChainLength, LengthComesFromTheFirstServiceUpTheChainWithAnEnd)
{
    EXPECT_EQ(mlt_filter_get_length2(inner_, frame_), 1000) << "the cut's window";
    mlt_properties_set_position(mlt_filter_properties(inner_), "in", 1000);
    mlt_filter_process(inner_, frame_);
    EXPECT_EQ(mlt_filter_get_position(inner_, frame_), 500);
    EXPECT_DOUBLE_EQ(mlt_filter_get_progress(inner_, frame_), 0.5);

    mlt_filter_set_in_and_out(outer_, 1200, 1399);
    EXPECT_EQ(mlt_filter_get_length2(inner_, frame_), 200) << "the nearer window wins";
    mlt_filter_set_in_and_out(outer_, 1200, -1);
    EXPECT_EQ(mlt_filter_get_length2(inner_, frame_), 0) << "a negative end measures nothing";
}

TEST_F(FilterChainLength, DetachedFilterMeasuresTheCutParentOfTheFramesProducer)
{
    mlt_filter loose = mlt_filter_new();
    EXPECT_EQ(mlt_filter_get_length2(loose, frame_), 3000);
    mlt_frame bare = mlt_frame_init(nullptr);
    EXPECT_EQ(mlt_filter_get_length2(loose, bare), 0) << "no producer";
    EXPECT_EQ(mlt_filter_get_length2(loose, nullptr), 0) << "no frame";
    mlt_frame_close(bare);
    mlt_filter_close(loose);
}

TEST_F(FilterTest, AttachedFilterIsActiveWhileThePlayHeadIsInsideItsWindow)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    Probe *probe = newProbe();
    mlt_filter filter = &probe->filter;
    mlt_filter_set_in_and_out(filter, 2000, 3000);
    ASSERT_EQ(mlt_producer_attach(producer, filter), 0);

    struct
    {
        mlt_position position;
        int active;
        int purges;
    } const steps[] = {{0, 0, 0},    {1000, 0, 0}, {2000, 1, 0}, {3000, 1, 0},
                       {4000, 0, 1}, {5000, 0, 1}, {2500, 1, 1}, {6000, 0, 2}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.position);
        mlt_producer_seek(producer, step.position);
        mlt_frame frame = nullptr;
        mlt_service_get_frame(mlt_producer_service(producer), &frame, 0);
        EXPECT_EQ(processed(frame), step.active == 1) << "applied in its window";
        uint8_t *image = nullptr;
        mlt_image_format format = mlt_image_rgb24a;
        int width = 4;
        int height = 4;
        EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
        EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(filter), "_active"), step.active);
        EXPECT_EQ(probe->purges, step.purges);
        mlt_frame_close(frame);
    }
    EXPECT_EQ(probe->last_value, 1);
    mlt_filter_close(filter);
    mlt_producer_close(producer);
}

TEST_F(FilterTest, ChainNotificationReachesTheInputBeforeTheFilter)
{
    mlt_producer producer = mlt_producer_new(nullptr);
    producer->chain_notify = producerChainNotify;
    Probe *probe = newProbe();
    mlt_filter filter = &probe->filter;
    mlt_filter_connect(filter, mlt_producer_service(producer), 0);
    int value = 3;
    mlt_service_chain_notify(mlt_filter_service(filter), mlt_service_purge_event, &value, nullptr);
    EXPECT_EQ(g_notified, (std::vector<std::string>{"producer", "filter"}));
    EXPECT_EQ(probe->last_value, 3);
    mlt_filter_close(filter);
    mlt_producer_close(producer);
}

} // namespace
