/*
 * mlt_transition.cpp -- the transition base: window and progress, and the frame cycle that
 * holds the tracks' frames of one multitrack iteration and hands a pair of them to process.
 */
#include "mlt_transition.h"

#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_producer.h"
#include "mlt_profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// "_transition_type" and the "hide" bit a transition of that type sets on the frame it takes.
constexpr int kVideoTransition = 1;
constexpr int kAudioTransition = 2;

mlt_properties bagOf(mlt_transition self)
{
    return &self->parent.parent;
}

mlt_transition transitionOf(mlt_service service)
{
    // A transition record starts with its service.
    return reinterpret_cast<mlt_transition>(service);
}

void releaseFrames(mlt_transition self)
{
    std::free(self->frames);
    self->frames = nullptr;
    self->frame_count = 0;
}

// The held-frames array with room for tracks 0 to last; null when memory runs out.
mlt_frame *heldFrames(mlt_transition self, int last)
{
    if (self->frames && self->frame_count > last)
        return self->frames;
    // The tracks may have been changed through the property bag since the array was made.
    releaseFrames(self);
    self->frames = static_cast<mlt_frame *>(std::calloc(static_cast<size_t>(last) + 1, sizeof(mlt_frame)));
    if (self->frames)
        self->frame_count = last + 1;
    return self->frames;
}

struct TransitionWindow
{
    mlt_position in;
    mlt_position out;
};

// The transition's window, or that of the frame's producer when the transition has no end;
// a zero "out" means there is no window to measure progress in.
TransitionWindow progressWindow(mlt_transition self, mlt_frame frame)
{
    const mlt_position out = mlt_transition_get_out(self);
    if (out != 0)
        return {mlt_transition_get_in(self), out};
    mlt_producer producer = mlt_frame_get_original_producer(frame);
    if (!producer)
        return {0, 0};
    return {mlt_producer_get_in(producer), mlt_producer_get_out(producer)};
}

// The scaling a frame taking part in a transition renders with unless it asks for one.
const char *interpOrNearest(const char *interp)
{
    return interp && std::strcmp(interp, "none") != 0 ? interp : "nearest";
}

// A frame without a pixel shape takes the one of the transition's profile.
void defaultAspectRatio(mlt_transition self, mlt_frame frame)
{
    if (mlt_frame_get_aspect_ratio(frame) == 0)
        mlt_frame_set_aspect_ratio(frame, mlt_profile_sar(mlt_service_profile(mlt_transition_service(self))));
}

int getImageA(mlt_frame a_frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int writable)
{
    auto self = static_cast<mlt_transition>(mlt_frame_pop_service(a_frame));
    mlt_properties properties = mlt_frame_properties(a_frame);
    mlt_properties_set(properties, "rescale.interp", interpOrNearest(mlt_properties_get(properties, "rescale.interp")));
    defaultAspectRatio(self, a_frame);
    return mlt_frame_get_image(a_frame, image, format, width, height, writable);
}

int getImageB(mlt_frame b_frame, uint8_t **image, mlt_image_format *format, int *width, int *height, int writable)
{
    auto self = static_cast<mlt_transition>(mlt_frame_pop_service(b_frame));
    mlt_frame a_frame = mlt_frame_pop_frame(b_frame);
    mlt_properties b_properties = mlt_frame_properties(b_frame);
    mlt_properties a_properties = mlt_frame_properties(a_frame);
    if (!mlt_properties_get(b_properties, "rescale.interp"))
        mlt_properties_set(b_properties, "rescale.interp",
                           interpOrNearest(mlt_properties_get(a_properties, "rescale.interp")));
    defaultAspectRatio(self, b_frame);
    mlt_properties_pass_list(b_properties, a_properties, "consumer_deinterlace deinterlace_method consumer_tff");
    return mlt_frame_get_image(b_frame, image, format, width, height, writable);
}

struct Cycle
{
    int a;               // lower track
    int b;               // higher track
    bool reverse;        // "a_track" above "b_track"
    int type;            // "_transition_type"
    bool acceptsBlanks;
    bool alwaysActive;
    mlt_position in;
    mlt_position out;
};

Cycle readCycle(mlt_transition self)
{
    mlt_properties properties = bagOf(self);
    const int a_track = mlt_properties_get_int(properties, "a_track");
    const int b_track = mlt_properties_get_int(properties, "b_track");
    return {std::max(std::min(a_track, b_track), 0),
            std::max(std::max(a_track, b_track), 0),
            a_track > b_track,
            mlt_properties_get_int(properties, "_transition_type"),
            mlt_properties_get_int(properties, "accepts_blanks") != 0,
            mlt_properties_get_int(properties, "always_active") != 0,
            mlt_properties_get_position(properties, "in"),
            mlt_properties_get_position(properties, "out")};
}

bool isBlank(const Cycle &cycle, mlt_frame frame)
{
    return cycle.type == kVideoTransition ? mlt_frame_is_test_card(frame) : mlt_frame_is_test_audio(frame);
}

// The track whose frame becomes A, or -1 when the transition sits this iteration out.
int activeTrack(mlt_transition self, const Cycle &cycle)
{
    mlt_frame *frames = self->frames;
    int track = cycle.a;
    if (!cycle.acceptsBlanks) {
        while (track <= cycle.b && isBlank(cycle, frames[track]))
            ++track;
        if (track >= cycle.b || isBlank(cycle, frames[cycle.b]))
            return -1;
    }
    if (!cycle.alwaysActive) {
        const mlt_position position = mlt_frame_get_position(frames[track]);
        if (position < cycle.in || (cycle.out != 0 && position > cycle.out))
            return -1;
    }
    return track;
}

// Hands A and B to process unless one of them was already taken for this kind of content,
// and marks the one that did not carry the result as taken.
void combine(mlt_transition self, const Cycle &cycle, int track, mlt_frame *frame)
{
    mlt_frame a_frame = self->frames[track];
    mlt_frame b_frame = self->frames[cycle.b];
    if (cycle.reverse)
        std::swap(a_frame, b_frame);
    mlt_properties a_properties = mlt_frame_properties(a_frame);
    mlt_properties b_properties = mlt_frame_properties(b_frame);
    const int bit = cycle.type;
    if ((mlt_properties_get_int(a_properties, "hide") & bit) || (mlt_properties_get_int(b_properties, "hide") & bit))
        return;
    mlt_frame_push_service(a_frame, self);
    mlt_frame_push_get_image(a_frame, getImageA);
    mlt_frame_push_frame(b_frame, a_frame);
    mlt_frame_push_service(b_frame, self);
    mlt_frame_push_get_image(b_frame, getImageB);
    *frame = mlt_transition_process(self, a_frame, b_frame);
    mlt_properties taken = *frame == a_frame ? b_properties : a_properties;
    mlt_properties_set_int(taken, "hide", mlt_properties_get_int(taken, "hide") | bit);
}

// The first request of an iteration: pulls every track's frame and lets the pair meet.
int holdIteration(mlt_transition self, const Cycle &cycle, mlt_frame *frame)
{
    if (!heldFrames(self, cycle.b))
        return 1;
    for (int track = cycle.a; track <= cycle.b; ++track)
        mlt_service_get_frame(self->producer, &self->frames[track], track);
    self->held = 1;
    if (cycle.type != kVideoTransition && cycle.type != kAudioTransition) {
        mlt_log(self, MLT_LOG_ERROR, "invalid transition type\n");
        return 0;
    }
    const int track = activeTrack(self, cycle);
    if (track >= 0)
        combine(self, cycle, track, frame);
    return 0;
}

int transitionGetFrame(mlt_service service, mlt_frame *frame, int index)
{
    mlt_transition self = transitionOf(service);
    const Cycle cycle = readCycle(self);
    // Tracks changed in the middle of an iteration leave no held frames for the new pair:
    // a new iteration starts with them.
    const bool fresh = !self->held || self->frame_count <= cycle.b;
    if (fresh && holdIteration(self, cycle, frame) != 0)
        return mlt_service_get_frame(self->producer, frame, index);
    int result = 0;
    if (index >= cycle.a && index <= cycle.b)
        *frame = self->frames[index];
    else
        result = mlt_service_get_frame(self->producer, frame, index);
    if (*frame && mlt_properties_get_int(mlt_frame_properties(*frame), "last_track"))
        self->held = 0;
    return result;
}

void transitionChainNotify(mlt_service service, mlt_service_event event, void *value, void *other)
{
    mlt_transition self = transitionOf(service);
    mlt_service_chain_notify(mlt_service_producer(service), event, value, other);
    if (self->chain_notify)
        self->chain_notify(self, event, value, other);
}

void transitionClose(mlt_service service)
{
    mlt_transition self = transitionOf(service);
    if (self->close)
        self->close(self);
    releaseFrames(self); // the frames themselves belong to the iteration
}

} // namespace

extern "C" {

int mlt_transition_init(mlt_transition self, void *child)
{
    if (!self)
        return 1;
    std::memset(static_cast<void *>(self), 0, sizeof(struct mlt_transition_s));
    self->child = child;
    mlt_service service = mlt_transition_service(self);
    if (mlt_service_init(service, self) != 0)
        return 1;
    service->get_frame = transitionGetFrame;
    service->chain_notify = transitionChainNotify;
    service->close = transitionClose;
    mlt_properties properties = bagOf(self);
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", 0);
    mlt_properties_set_int(properties, "a_track", 0);
    mlt_properties_set_int(properties, "b_track", 1);
    return 0;
}

mlt_transition mlt_transition_new(void)
{
    auto self = static_cast<mlt_transition>(mlt_zero_alloc(sizeof(struct mlt_transition_s)));
    if (self && mlt_transition_init(self, nullptr) != 0) {
        std::free(self); // a failed init leaves no bag behind to own the block
        return nullptr;
    }
    return self;
}

mlt_service mlt_transition_service(mlt_transition self)
{
    return self ? &self->parent : nullptr;
}

mlt_properties mlt_transition_properties(mlt_transition self)
{
    return self ? bagOf(self) : nullptr;
}

void mlt_transition_close(mlt_transition self)
{
    if (self)
        mlt_service_close(mlt_transition_service(self));
}

int mlt_transition_connect(mlt_transition self, mlt_service producer, int a_track, int b_track)
{
    const int result = mlt_service_connect_producer(mlt_transition_service(self), producer, a_track);
    if (result == 0) {
        self->producer = producer;
        mlt_properties properties = bagOf(self);
        mlt_properties_set_int(properties, "a_track", a_track);
        mlt_properties_set_int(properties, "b_track", b_track);
    }
    return result;
}

void mlt_transition_set_in_and_out(mlt_transition self, mlt_position in, mlt_position out)
{
    mlt_properties properties = mlt_transition_properties(self);
    mlt_properties_set_position(properties, "in", in);
    mlt_properties_set_position(properties, "out", out);
}

void mlt_transition_set_tracks(mlt_transition self, int a_track, int b_track)
{
    if (!self)
        return;
    mlt_properties properties = bagOf(self);
    mlt_properties_set_int(properties, "a_track", a_track);
    mlt_properties_set_int(properties, "b_track", b_track);
    releaseFrames(self);
}

int mlt_transition_get_a_track(mlt_transition self)
{
    return mlt_properties_get_int(mlt_transition_properties(self), "a_track");
}

int mlt_transition_get_b_track(mlt_transition self)
{
    return mlt_properties_get_int(mlt_transition_properties(self), "b_track");
}

mlt_position mlt_transition_get_in(mlt_transition self)
{
    return mlt_properties_get_position(mlt_transition_properties(self), "in");
}

mlt_position mlt_transition_get_out(mlt_transition self)
{
    return mlt_properties_get_position(mlt_transition_properties(self), "out");
}

mlt_position mlt_transition_get_length(mlt_transition self)
{
    const mlt_position out = mlt_transition_get_out(self);
    return out > 0 ? out - mlt_transition_get_in(self) + 1 : 0;
}

mlt_position mlt_transition_get_position(mlt_transition self, mlt_frame frame)
{
    return mlt_frame_get_position(frame) - mlt_transition_get_in(self);
}

double mlt_transition_get_progress(mlt_transition self, mlt_frame frame)
{
    const TransitionWindow window = progressWindow(self, frame);
    if (window.out == 0)
        return 0.0;
    const double position = static_cast<double>(mlt_frame_get_position(frame) - window.in);
    return position / static_cast<double>(window.out - window.in + 1);
}

double mlt_transition_get_progress_delta(mlt_transition self, mlt_frame frame)
{
    const TransitionWindow window = progressWindow(self, frame);
    if (window.out == 0)
        return 0.0;
    const double position = static_cast<double>(mlt_frame_get_position(frame) - window.in);
    const double length = static_cast<double>(window.out - window.in + 1);
    return ((position + 1) / length - position / length) * 0.5;
}

mlt_frame mlt_transition_process(mlt_transition self, mlt_frame a_frame, mlt_frame b_frame)
{
    return self && self->process ? self->process(self, a_frame, b_frame) : a_frame;
}

} // extern "C"
