// The transition base: defaults, the frame cycle over the tracks of a multitrack iteration
// (activation, order, window, "hide" bits), the rendering hints of A and B, progress and
// chain notifications.
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_transition.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kMaxTracks = 8;

// Stands in for a multitrack: one frame per track index at the current position, "last_track"
// on the last one. Blank tracks deliver test frames; "hide" can be preset per track.
struct Tracks
{
    struct mlt_service_s service;
    int count;
    mlt_position position;
    bool blank[kMaxTracks];
    int hide[kMaxTracks];
    int pulls[kMaxTracks];
};

uint8_t g_pixel[4];

int trackImage(mlt_frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int)
{
    *image = g_pixel;
    *format = mlt_image_rgb24a;
    *width = 1;
    *height = 1;
    return 0;
}

int trackAudio(mlt_frame, void **buffer, mlt_audio_format *, int *, int *, int *)
{
    *buffer = nullptr;
    return 0;
}

int tracksGetFrame(mlt_service service, mlt_frame *frame, int index)
{
    auto *tracks = static_cast<Tracks *>(service->child);
    ++tracks->pulls[index];
    *frame = mlt_frame_init(service);
    mlt_properties properties = mlt_frame_properties(*frame);
    mlt_frame_set_position(*frame, tracks->position);
    mlt_properties_set_int(properties, "track", index);
    if (tracks->blank[index]) {
        mlt_properties_set_int(properties, "test_image", 1);
        mlt_properties_set_int(properties, "test_audio", 1);
    } else {
        mlt_frame_push_get_image(*frame, trackImage);
        mlt_frame_push_audio(*frame, reinterpret_cast<void *>(trackAudio));
    }
    if (tracks->hide[index])
        mlt_properties_set_int(properties, "hide", tracks->hide[index]);
    if (index == tracks->count - 1)
        mlt_properties_set_int(properties, "last_track", 1);
    return 0;
}

Tracks *newTracks(int count)
{
    auto *tracks = static_cast<Tracks *>(mlt_zero_alloc(sizeof(Tracks)));
    mlt_service_init(&tracks->service, tracks);
    tracks->service.get_frame = tracksGetFrame;
    tracks->count = count;
    return tracks;
}

// A concrete transition that records the pair it was handed.
struct Recorder
{
    struct mlt_transition_s transition;
    int calls;
    int a_track;
    int b_track;
    bool return_b;
};

int trackOf(mlt_frame frame)
{
    return mlt_properties_get_int(mlt_frame_properties(frame), "track");
}

mlt_frame recordProcess(mlt_transition self, mlt_frame a_frame, mlt_frame b_frame)
{
    auto *recorder = static_cast<Recorder *>(self->child);
    ++recorder->calls;
    recorder->a_track = trackOf(a_frame);
    recorder->b_track = trackOf(b_frame);
    return recorder->return_b ? b_frame : a_frame;
}

Recorder *newRecorder(int type)
{
    auto *recorder = static_cast<Recorder *>(mlt_zero_alloc(sizeof(Recorder)));
    EXPECT_EQ(mlt_transition_init(&recorder->transition, recorder), 0);
    recorder->transition.process = recordProcess;
    mlt_properties_set_int(mlt_transition_properties(&recorder->transition), "_transition_type", type);
    return recorder;
}

// Plays the tractor: one request per track index; returns the delivered frames.
std::vector<mlt_frame> iterate(mlt_service top, int count)
{
    std::vector<mlt_frame> frames;
    for (int index = 0; index < count; ++index) {
        mlt_frame frame = nullptr;
        EXPECT_EQ(mlt_service_get_frame(top, &frame, index), 0);
        frames.push_back(frame);
    }
    return frames;
}

void closeAll(const std::vector<mlt_frame> &frames)
{
    for (mlt_frame frame : frames)
        mlt_frame_close(frame);
}

int hideOf(mlt_frame frame)
{
    return mlt_properties_get_int(mlt_frame_properties(frame), "hide");
}

std::vector<std::string> g_log;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    if (level > MLT_LOG_ERROR)
        return;
    char line[256];
    std::vsnprintf(line, sizeof line, format, arguments);
    g_log.push_back(line);
}

class TransitionTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        g_log.clear();
        mlt_log_set_callback(captureLog);
    }

    void TearDown() override { mlt_log_set_output(1); }
};

TEST_F(TransitionTest, NewTransitionJoinsTracksZeroAndOne)
{
    mlt_transition transition = mlt_transition_new();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(mlt_transition_get_in(transition), 0);
    EXPECT_EQ(mlt_transition_get_out(transition), 0);
    EXPECT_EQ(mlt_transition_get_a_track(transition), 0);
    EXPECT_EQ(mlt_transition_get_b_track(transition), 1);
    EXPECT_EQ(mlt_transition_get_length(transition), 0);
    mlt_transition_set_in_and_out(transition, 100, 199);
    EXPECT_EQ(mlt_transition_get_length(transition), 100);
    mlt_frame frame = mlt_frame_init(nullptr);
    EXPECT_EQ(mlt_transition_process(transition, frame, nullptr), frame) << "no work of its own";
    mlt_frame_close(frame);
    mlt_transition_close(transition);
    mlt_transition_close(nullptr);
}

struct CycleCase
{
    const char *name;
    int tracks;
    int a_track, b_track;
    std::vector<int> blank;
    bool accepts_blanks;
    int type;
    bool runs;
    int a, b; // tracks handed to process as A and B
};

TEST_F(TransitionTest, ActivationAndOrderFollowTheTracksFrames)
{
    const CycleCase cases[] = {
        {"both real", 2, 0, 1, {}, false, 1, true, 0, 1},
        {"A is a test card", 2, 0, 1, {0}, false, 1, false, 0, 0},
        {"A blank but blanks accepted", 2, 0, 1, {0}, true, 1, true, 0, 1},
        {"B is a test card", 2, 0, 1, {1}, false, 1, false, 0, 0},
        {"reverse order", 3, 2, 1, {}, false, 1, true, 2, 1},
        {"A hunted past a blank", 3, 0, 2, {0}, false, 1, true, 1, 2},
        {"audio", 2, 0, 1, {}, false, 2, true, 0, 1},
    };
    for (const CycleCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tracks *tracks = newTracks(c.tracks);
        for (int track : c.blank)
            tracks->blank[track] = true;
        Recorder *recorder = newRecorder(c.type);
        mlt_transition transition = &recorder->transition;
        mlt_properties_set_int(mlt_transition_properties(transition), "accepts_blanks", c.accepts_blanks);
        ASSERT_EQ(mlt_transition_connect(transition, &tracks->service, c.a_track, c.b_track), 0);

        std::vector<mlt_frame> frames = iterate(mlt_transition_service(transition), c.tracks);
        EXPECT_EQ(recorder->calls, c.runs ? 1 : 0);
        if (c.runs) {
            EXPECT_EQ(recorder->a_track, c.a);
            EXPECT_EQ(recorder->b_track, c.b);
            EXPECT_EQ(hideOf(frames[c.b]), c.type) << "B was taken";
            EXPECT_EQ(hideOf(frames[c.a]), 0);
        }
        for (int index = 0; index < c.tracks; ++index)
            EXPECT_EQ(trackOf(frames[index]), index) << "every index gets its own track's frame";
        closeAll(frames);
        mlt_transition_close(transition);
        mlt_service_close(&tracks->service);
    }
}

TEST_F(TransitionTest, FrameThatCarriesTheResultHidesTheOther)
{
    Tracks *tracks = newTracks(2);
    Recorder *recorder = newRecorder(1);
    recorder->return_b = true;
    mlt_transition transition = &recorder->transition;
    mlt_transition_connect(transition, &tracks->service, 0, 1);
    std::vector<mlt_frame> frames = iterate(mlt_transition_service(transition), 2);
    EXPECT_EQ(hideOf(frames[0]), 1);
    EXPECT_EQ(hideOf(frames[1]), 0);
    closeAll(frames);
    mlt_transition_close(transition);
    mlt_service_close(&tracks->service);
}

TEST_F(TransitionTest, InvalidTypeIsLoggedAndLeavesTheFramesAlone)
{
    Tracks *tracks = newTracks(2);
    Recorder *recorder = newRecorder(0);
    mlt_transition transition = &recorder->transition;
    mlt_transition_connect(transition, &tracks->service, 0, 1);
    std::vector<mlt_frame> frames = iterate(mlt_transition_service(transition), 2);
    EXPECT_EQ(recorder->calls, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"invalid transition type\n"}));
    EXPECT_EQ(trackOf(frames[0]), 0);
    EXPECT_EQ(trackOf(frames[1]), 1);
    EXPECT_EQ(hideOf(frames[1]), 0);
    closeAll(frames);
    mlt_transition_close(transition);
    mlt_service_close(&tracks->service);
}

struct WindowCase
{
    mlt_position in, out;
    bool always_active;
    mlt_position position;
    bool runs;
};

TEST_F(TransitionTest, RunsOnlyInsideItsWindowUnlessAlwaysActive)
{
    const WindowCase cases[] = {
        {1000, 2000, false, 500, false}, {1000, 2000, false, 1000, true}, {1000, 2000, false, 2000, true},
        {1000, 2000, false, 2500, false}, {1000, 2000, true, 2500, true}, {1000, 0, false, 90000, true},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << ".." << c.out << " at " << c.position);
        Tracks *tracks = newTracks(2);
        tracks->position = c.position;
        Recorder *recorder = newRecorder(1);
        mlt_transition transition = &recorder->transition;
        mlt_transition_connect(transition, &tracks->service, 0, 1);
        mlt_transition_set_in_and_out(transition, c.in, c.out);
        mlt_properties_set_int(mlt_transition_properties(transition), "always_active", c.always_active);
        closeAll(iterate(mlt_transition_service(transition), 2));
        EXPECT_EQ(recorder->calls, c.runs ? 1 : 0);
        mlt_transition_close(transition);
        mlt_service_close(&tracks->service);
    }
}

TEST_F(TransitionTest, FramesAreHeldForOneIterationAndOtherTracksPassThrough)
{
    Tracks *tracks = newTracks(3);
    Recorder *recorder = newRecorder(1);
    mlt_transition transition = &recorder->transition;
    mlt_transition_connect(transition, &tracks->service, 0, 1);
    mlt_service top = mlt_transition_service(transition);

    for (int iteration = 1; iteration <= 2; ++iteration) {
        SCOPED_TRACE(iteration);
        std::vector<mlt_frame> frames = iterate(top, 3);
        EXPECT_EQ(recorder->calls, iteration);
        EXPECT_EQ(tracks->pulls[0], iteration) << "pulled once per iteration";
        EXPECT_EQ(tracks->pulls[1], iteration);
        EXPECT_EQ(tracks->pulls[2], iteration) << "outside the pair, pulled on request";
        EXPECT_EQ(trackOf(frames[2]), 2);
        closeAll(frames);
    }
    mlt_transition_close(transition);
    mlt_service_close(&tracks->service);
}

TEST_F(TransitionTest, FrameTakenForVideoIsNotTakenAgainButStillForAudio)
{
    // Two transitions planted one above the other over the same pair, then an audio one.
    Tracks *tracks = newTracks(2);
    Recorder *first = newRecorder(1);
    Recorder *second = newRecorder(1);
    Recorder *audio = newRecorder(2);
    mlt_transition_connect(&first->transition, &tracks->service, 0, 1);
    mlt_transition_connect(&second->transition, mlt_transition_service(&first->transition), 0, 1);
    mlt_transition_connect(&audio->transition, mlt_transition_service(&second->transition), 0, 1);

    std::vector<mlt_frame> frames = iterate(mlt_transition_service(&audio->transition), 2);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 0);
    EXPECT_EQ(audio->calls, 1);
    EXPECT_EQ(hideOf(frames[1]), 3);
    closeAll(frames);
    mlt_transition_close(&audio->transition);
    mlt_transition_close(&second->transition);
    mlt_transition_close(&first->transition);
    mlt_service_close(&tracks->service);
}

TEST_F(TransitionTest, TracksMayGrowAfterTheFramesArrayWasMade)
{
    Tracks *tracks = newTracks(4);
    Recorder *recorder = newRecorder(1);
    mlt_transition transition = &recorder->transition;
    mlt_transition_connect(transition, &tracks->service, 0, 1);
    mlt_service top = mlt_transition_service(transition);
    closeAll(iterate(top, 4));

    // Written straight into the bag: the array must grow with it.
    mlt_properties_set_int(mlt_transition_properties(transition), "b_track", 3);
    closeAll(iterate(top, 4));
    EXPECT_EQ(recorder->b_track, 3);

    mlt_transition_set_tracks(transition, 2, 0);
    closeAll(iterate(top, 4));
    EXPECT_EQ(recorder->a_track, 2);
    EXPECT_EQ(recorder->b_track, 0);
    EXPECT_EQ(recorder->calls, 3);
    mlt_transition_close(transition);
    mlt_service_close(&tracks->service);
}

TEST_F(TransitionTest, TracksChangedInTheMiddleOfAnIterationStartANewOne)
{
    Tracks *tracks = newTracks(3);
    Recorder *recorder = newRecorder(1);
    mlt_transition transition = &recorder->transition;
    mlt_transition_connect(transition, &tracks->service, 0, 1);
    mlt_service top = mlt_transition_service(transition);
    mlt_frame first = nullptr;
    mlt_service_get_frame(top, &first, 0);
    mlt_frame abandoned = transition->frames[1]; // never delivered: the iteration is dropped

    mlt_transition_set_tracks(transition, 0, 2);
    mlt_frame second = nullptr;
    EXPECT_EQ(mlt_service_get_frame(top, &second, 1), 0);
    EXPECT_EQ(trackOf(second), 1);
    EXPECT_EQ(tracks->pulls[2], 1) << "the new pair was pulled";
    EXPECT_EQ(recorder->b_track, 2);
    mlt_frame_close(first);
    mlt_frame_close(second);
    mlt_frame_close(abandoned);
    mlt_frame_close(transition->frames[0]);
    mlt_frame_close(transition->frames[2]);
    mlt_transition_close(transition);
    mlt_service_close(&tracks->service);
}

class TransitionRenderTest : public TransitionTest
{
  protected:
    void SetUp() override
    {
        TransitionTest::SetUp();
        tracks_ = newTracks(2);
        recorder_ = newRecorder(1);
        profile_ = mlt_profile_new();
        profile_->sample_aspect_num = 4;
        profile_->sample_aspect_den = 3;
        mlt_service_set_profile(mlt_transition_service(&recorder_->transition), profile_);
        mlt_transition_connect(&recorder_->transition, &tracks_->service, 0, 1);
    }

    void TearDown() override
    {
        mlt_transition_close(&recorder_->transition);
        mlt_service_close(&tracks_->service);
        mlt_profile_close(profile_);
        TransitionTest::TearDown();
    }

    static void render(mlt_frame frame)
    {
        uint8_t *image = nullptr;
        mlt_image_format format = mlt_image_rgb24a;
        int width = 0;
        int height = 0;
        EXPECT_EQ(mlt_frame_get_image(frame, &image, &format, &width, &height, 0), 0);
        EXPECT_EQ(image, g_pixel);
    }

    static const char *interp(mlt_frame frame)
    {
        return mlt_properties_get(mlt_frame_properties(frame), "rescale.interp");
    }

    Tracks *tracks_ = nullptr;
    Recorder *recorder_ = nullptr;
    mlt_profile profile_ = nullptr;
};

struct InterpCase
{
    const char *a_before;
    const char *b_before;
    const char *a_after;
    const char *b_after;
};

TEST_F(TransitionRenderTest, RenderingPreparesScalingAndPixelShape)
{
    const InterpCase cases[] = {
        {nullptr, nullptr, "nearest", "nearest"},
        {"none", nullptr, "nearest", "nearest"},
        {"bilinear", nullptr, "bilinear", "bilinear"},
        {"bilinear", "none", "bilinear", "none"},
    };
    for (const InterpCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a_before ? c.a_before : "unset") << " / "
                                        << (c.b_before ? c.b_before : "unset"));
        std::vector<mlt_frame> frames = iterate(mlt_transition_service(&recorder_->transition), 2);
        mlt_properties a = mlt_frame_properties(frames[0]);
        mlt_properties b = mlt_frame_properties(frames[1]);
        mlt_properties_set(a, "rescale.interp", c.a_before);
        mlt_properties_set(b, "rescale.interp", c.b_before);
        mlt_properties_set_int(a, "consumer_deinterlace", 1);
        mlt_properties_set(a, "deinterlace_method", "yadif");
        mlt_properties_set_int(a, "consumer_tff", 1);
        mlt_frame_set_aspect_ratio(frames[1], 2.0);

        render(frames[1]);
        render(frames[0]);
        EXPECT_STREQ(interp(frames[0]), c.a_after);
        EXPECT_STREQ(interp(frames[1]), c.b_after);
        EXPECT_DOUBLE_EQ(mlt_frame_get_aspect_ratio(frames[0]), 4.0 / 3.0) << "from the profile";
        EXPECT_DOUBLE_EQ(mlt_frame_get_aspect_ratio(frames[1]), 2.0) << "kept";
        EXPECT_EQ(mlt_properties_get_int(b, "consumer_deinterlace"), 1);
        EXPECT_STREQ(mlt_properties_get(b, "deinterlace_method"), "yadif");
        EXPECT_EQ(mlt_properties_get_int(b, "consumer_tff"), 1);
        closeAll(frames);
    }
}

struct ProgressCase
{
    const char *name;
    mlt_position in, out;
    mlt_position producer_in, producer_out; // -1: the frame has no producer
    mlt_position position;
    double progress;
    double delta;
};

TEST_F(TransitionTest, ProgressRunsAcrossTheWindowOrTheProducers)
{
    const ProgressCase cases[] = {
        {"first tick", 0, 99, -1, -1, 0, 0.0, 0.005},
        {"last tick", 0, 99, -1, -1, 99, 0.99, 0.005},
        {"offset window", 1000, 1199, -1, -1, 1100, 0.5, 0.0025},
        {"no window, no producer", 0, 0, -1, -1, 50, 0.0, 0.0},
        {"producer's window", 0, 0, 100, 199, 150, 0.5, 0.005},
        {"producer without end", 0, 0, 0, 0, 150, 0.0, 0.0},
    };
    for (const ProgressCase &c : cases) {
        SCOPED_TRACE(c.name);
        mlt_transition transition = mlt_transition_new();
        mlt_transition_set_in_and_out(transition, c.in, c.out);
        mlt_frame frame = mlt_frame_init(nullptr);
        mlt_frame_set_position(frame, c.position);
        mlt_producer producer = nullptr;
        if (c.producer_in >= 0) {
            producer = mlt_producer_new(nullptr);
            mlt_properties_set_position(mlt_producer_properties(producer), "in", c.producer_in);
            mlt_properties_set_position(mlt_producer_properties(producer), "out", c.producer_out);
            mlt_properties_set_data(mlt_frame_properties(frame), "_producer", producer, 0, nullptr, nullptr);
        }
        EXPECT_NEAR(mlt_transition_get_progress(transition, frame), c.progress, 1e-12);
        EXPECT_NEAR(mlt_transition_get_progress_delta(transition, frame), c.delta, 1e-12);
        EXPECT_EQ(mlt_transition_get_position(transition, frame), c.position - c.in);
        mlt_frame_close(frame);
        mlt_producer_close(producer);
        mlt_transition_close(transition);
    }
}

std::vector<std::string> g_notified;

void notedByInput(mlt_producer, mlt_service_event, void *, void *)
{
    g_notified.push_back("input");
}

void notedByTransition(mlt_transition, mlt_service_event, void *, void *)
{
    g_notified.push_back("transition");
}

TEST_F(TransitionTest, ChainNotificationReachesTheInputBeforeTheTransition)
{
    g_notified.clear();
    mlt_producer producer = mlt_producer_new(nullptr);
    producer->chain_notify = notedByInput;
    mlt_transition transition = mlt_transition_new();
    transition->chain_notify = notedByTransition;
    mlt_transition_connect(transition, mlt_producer_service(producer), 0, 1);
    int value = 1;
    mlt_service_chain_notify(mlt_transition_service(transition), mlt_service_reset_event, &value, nullptr);
    EXPECT_EQ(g_notified, (std::vector<std::string>{"input", "transition"}));
    mlt_transition_close(transition);
    mlt_producer_close(producer);
}

} // namespace
