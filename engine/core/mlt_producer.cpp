/*
 * mlt_producer.cpp -- the producer base: play window, end-of-window rules, the frame request
 * that stamps producer data onto frames, cuts and clones.
 */
#include "mlt_producer.h"

#include "internal/CutClonePlanner.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_parser.h"
#include "mlt_profile.h"
#include "mlt_utils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What happens when a seek passes the end of the window ("eof").
enum EndRule
{
    kEndPause = 0,
    kEndLoop = 1,
    kEndContinue = 2
};

// Defaults of a new producer: ten hours of ticks, played at 30 frames per second.
constexpr mlt_position kDefaultLength = 1080000000;
constexpr double kDefaultSpeed = 1000.0;

// The value carried by the purge that a producer sends down its graph.
constexpr int kProducerPurge = 3;

// The "resource" of the producer that stands for empty space on a track.
constexpr const char *kBlank = "blank";

mlt_properties bagOf(mlt_producer self)
{
    return &self->parent.parent;
}

mlt_producer producerOf(mlt_service service)
{
    // A producer record starts with its service.
    return reinterpret_cast<mlt_producer>(service);
}

// Sets a position with the producer's own listeners blocked, so that a window change made of
// two writes announces itself once, with the second write.
void setPositionQuietly(mlt_producer self, const char *name, mlt_position value)
{
    mlt_properties properties = bagOf(self);
    mlt_events_block(properties, self);
    mlt_properties_set_position(properties, name, value);
    mlt_events_unblock(properties, self);
}

void fireProducerChanged(mlt_producer self)
{
    mlt_events_fire(bagOf(mlt_producer_cut_parent(self)), "producer-changed", static_cast<void *>(nullptr));
}

void onServiceChanged(mlt_properties, mlt_producer self)
{
    fireProducerChanged(self);
}

void onPropertyChanged(mlt_properties, mlt_producer self, const char *name)
{
    if (!name)
        return;
    if (std::strcmp(name, "in") == 0 || std::strcmp(name, "out") == 0 || std::strcmp(name, "length") == 0)
        fireProducerChanged(self);
}

// The window seeking keeps the position in: the clip window when it lies inside the play
// window, else the whole play window (relative to "in").
struct SeekBounds
{
    mlt_position lo;
    mlt_position hi;
};

SeekBounds seekBounds(mlt_producer self)
{
    mlt_properties properties = bagOf(self);
    const mlt_position last = mlt_producer_get_playtime(self) - 1;
    const mlt_position clipIn = mlt_properties_get_position(properties, "_clip_in");
    const mlt_position clipOut = mlt_properties_get_position(properties, "_clip_out");
    return {clipIn > 0 && clipIn < last ? clipIn : 0, clipOut > 0 && clipOut < last ? clipOut : last};
}

// Where a seek to position lands under the end rule; may pause the producer.
mlt_position resolveSeek(mlt_producer self, mlt_position position)
{
    mlt_properties properties = bagOf(self);
    const SeekBounds bounds = seekBounds(self);
    if (position < bounds.lo)
        return bounds.lo;
    if (bounds.hi < 0)
        return bounds.lo;
    if (mlt_properties_get_int(properties, "ignore_points") == 1 || position <= bounds.hi)
        return position;
    switch (mlt_properties_get_int(properties, "eof")) {
    case kEndPause:
        mlt_producer_set_speed(self, 0);
        return bounds.hi;
    case kEndLoop:
        return std::max(position % (bounds.hi + 1), bounds.lo);
    default:
        return position;
    }
}

void setDefaults(mlt_properties properties)
{
    mlt_properties_set(properties, "mlt_type", "mlt_producer");
    mlt_properties_set(properties, "resource", "<producer>");
    mlt_properties_set_position(properties, "_position", 0);
    mlt_properties_set_position(properties, "_frame", 0);
    mlt_properties_set_double(properties, "_speed", kDefaultSpeed);
    mlt_properties_set_double(properties, "speed", 1.0);
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", kDefaultLength - 1);
    mlt_properties_set_position(properties, "length", kDefaultLength);
    mlt_properties_set_position(properties, "frame_count", kDefaultLength);
    mlt_properties_set_position(properties, "_clip_in", -1);
    mlt_properties_set_position(properties, "_clip_out", -1);
    mlt_properties_set_int(properties, "eof", kEndPause);
    mlt_properties_set_double(properties, "opacity", 1.0);
    mlt_properties_set_double(properties, "rotate", 0.0);
    mlt_properties_set_rect(properties, "translate", mlt_rect{0, 0, 0, 0, 0});
    mlt_properties_set_rect(properties, "scale", mlt_rect{1, 1, 0, 0, 0});
}

bool hasPrefix(const char *name, const char *prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Stamps the producer's "meta." properties onto the frame under their names and its "set."
// properties under the rest of their names. The property lock keeps a host that writes
// metadata meanwhile from changing the set of names under the walk.
void copyFrameProperties(mlt_producer self, mlt_frame frame)
{
    static constexpr const char *kSetPrefix = "set.";
    mlt_properties properties = bagOf(self);
    mlt_properties frameBag = mlt_frame_properties(frame);
    mlt_properties_lock(properties);
    const int count = mlt_properties_count(properties);
    for (int index = 0; index < count; ++index) {
        const char *name = mlt_properties_get_name(properties, index);
        const char *value = mlt_properties_get_value(properties, index);
        if (!value)
            continue; // a data item has no value to copy
        if (hasPrefix(name, "meta."))
            mlt_properties_set(frameBag, name, value);
        else if (hasPrefix(name, kSetPrefix))
            mlt_properties_set(frameBag, name + std::strlen(kSetPrefix), value);
    }
    mlt_properties_unlock(properties);
}

// The parent's property under which its clone number index is kept.
std::string cloneKey(int index)
{
    return "_clone." + std::to_string(index);
}

// The frame of a cut: its parent (or the clone assigned to the cut) delivers it, with the
// parent's own filters, positioned in the cut's window.
int cutFrame(mlt_producer self, mlt_frame *frame, int index)
{
    mlt_properties properties = bagOf(self);
    const double speed = mlt_producer_get_speed(self);
    mlt_producer parent = mlt_producer_cut_parent(self);
    mlt_properties parentBag = bagOf(parent);
    mlt_producer source = parent;
    const int clone = mlt_properties_get_int(properties, "_clone");
    if (clone > 0) {
        source = static_cast<mlt_producer>(mlt_properties_get_data(parentBag, cloneKey(clone - 1).c_str(), nullptr));
        if (!source) {
            mlt_log(self, MLT_LOG_ERROR, "requested clone doesn't exist %d\n", clone - 1);
            source = self;
        }
    }
    mlt_producer_seek(source, mlt_producer_get_in(self) + mlt_properties_get_int(properties, "_position"));
    mlt_properties_set_data(parentBag, "use_clone", source, 0, nullptr, nullptr);
    const int result = mlt_service_get_frame(mlt_producer_service(parent), frame, index);
    mlt_properties_set_data(parentBag, "use_clone", nullptr, 0, nullptr, nullptr);
    mlt_properties frameBag = mlt_frame_properties(*frame);
    if (!frameBag)
        return result;
    if (mlt_properties_get_data(frameBag, "_producer", nullptr) == parent)
        mlt_properties_set_data(frameBag, "_producer", self, 0, nullptr, nullptr);
    mlt_properties_set_double(frameBag, "_speed", speed);
    mlt_producer_prepare_next(self);
    return result;
}

// The frame of a plain producer: the concrete get_frame, or an empty test frame when there is
// none or the producer runs on past its window.
int ownFrame(mlt_producer self, mlt_frame *frame, int index)
{
    mlt_properties properties = bagOf(self);
    const double speed = mlt_producer_get_speed(self);
    auto clone = static_cast<mlt_producer>(mlt_properties_get_data(properties, "use_clone", nullptr));
    mlt_producer target = clone ? clone : self;
    const mlt_position position = mlt_producer_position(self);
    int result = 0;
    // The position counts from "in", so the end of the window lies at out - in.
    const bool pastEnd = mlt_properties_get_int(properties, "eof") == kEndContinue &&
                         position > mlt_producer_get_out(self) - mlt_producer_get_in(self);
    if (!target->get_frame || pastEnd) {
        *frame = mlt_frame_init(mlt_producer_service(self));
        if (*frame) {
            mlt_frame_set_position(*frame, position);
            mlt_properties_set_int(mlt_frame_properties(*frame), "test_image", 1);
            mlt_properties_set_int(mlt_frame_properties(*frame), "test_audio", 1);
        }
        mlt_producer_prepare_next(self);
    } else {
        result = target->get_frame(target, frame, index);
    }
    if (*frame) {
        mlt_properties frameBag = mlt_frame_properties(*frame);
        mlt_properties_set_double(frameBag, "_speed", speed);
        mlt_properties_set_int(frameBag, "test_audio", mlt_frame_is_test_audio(*frame));
        mlt_properties_set_int(frameBag, "test_image", mlt_frame_is_test_card(*frame));
        if (!mlt_properties_get_data(frameBag, "_producer", nullptr))
            mlt_properties_set_data(frameBag, "_producer", self, 0, nullptr, nullptr);
    }
    return result;
}

int producerGetFrame(mlt_service service, mlt_frame *frame, int index)
{
    mlt_producer self = producerOf(service);
    if (!self) {
        *frame = mlt_frame_init(nullptr);
        return 0;
    }
    *frame = nullptr;
    // A producer marked as a cut without a parent would pull from itself under its own lock.
    const bool cut = mlt_producer_is_cut(self) && mlt_producer_cut_parent(self) != self;
    const int result = cut ? cutFrame(self, frame, index) : ownFrame(self, frame, index);
    if (*frame)
        copyFrameProperties(self, *frame);
    return result;
}

void producerPostproc(mlt_service service, mlt_frame frame)
{
    mlt_producer self = producerOf(service);
    if (self->postproc)
        self->postproc(self, frame);
}

void producerChainNotify(mlt_service service, mlt_service_event event, void *value, void *other)
{
    mlt_producer self = producerOf(service);
    mlt_service_chain_notify(mlt_service_producer(service), event, value, other);
    if (self->chain_notify)
        self->chain_notify(self, event, value, other);
}

void producerClose(mlt_service service)
{
    mlt_producer self = producerOf(service);
    if (self->close)
        self->close(self);
}

void closeProducer(void *producer)
{
    mlt_producer_close(static_cast<mlt_producer>(producer));
}

// A producer of the same service and resource as parent, or null.
mlt_producer makeClone(mlt_producer parent)
{
    mlt_properties properties = bagOf(parent);
    mlt_profile profile = mlt_service_profile(mlt_producer_service(parent));
    const char *service = mlt_properties_get(properties, "mlt_service");
    const char *resource = mlt_properties_get(properties, "resource");
    // Clones are an implementation detail: hosts listening to the factory must not see them.
    mlt_properties events = mlt_factory_event_object();
    mlt_events_block(events, events);
    mlt_producer clone = mlt_factory_producer(profile, service, resource);
    if (!clone && resource)
        clone = mlt_factory_producer(profile, nullptr, resource);
    mlt_events_unblock(events, events);
    return clone;
}

// The clone planner rides on the service-tree walk: cuts in walking order, tracks of a
// multitrack each starting where the multitrack was entered.
constexpr const char *kPlannerKey = "_clone_planner";

mlt::internal::CutClonePlanner *plannerOf(mlt_parser parser)
{
    return static_cast<mlt::internal::CutClonePlanner *>(
        mlt_properties_get_data(mlt_parser_properties(parser), kPlannerKey, nullptr));
}

int planProducer(mlt_parser parser, mlt_service service)
{
    plannerOf(parser)->visitProducer(reinterpret_cast<mlt_producer>(service));
    return 0;
}

int planTrackStart(mlt_parser parser)
{
    plannerOf(parser)->enterTrack();
    return 0;
}

int planTrackEnd(mlt_parser parser)
{
    plannerOf(parser)->leaveTrack();
    return 0;
}

} // namespace

extern "C" {

int mlt_producer_init(mlt_producer self, void *child)
{
    if (!self)
        return 1;
    std::memset(static_cast<void *>(self), 0, sizeof(struct mlt_producer_s));
    self->child = child;
    mlt_service service = mlt_producer_service(self);
    if (mlt_service_init(service, self) != 0)
        return 1;
    mlt_properties properties = bagOf(self);
    setDefaults(properties);
    service->get_frame = producerGetFrame;
    service->postproc = producerPostproc;
    service->chain_notify = producerChainNotify;
    service->close = producerClose;
    mlt_events_listen(properties, self, "service-changed", reinterpret_cast<mlt_listener>(onServiceChanged));
    mlt_events_listen(properties, self, "property-changed", reinterpret_cast<mlt_listener>(onPropertyChanged));
    mlt_events_register(properties, "producer-changed", nullptr);
    return 0;
}

mlt_producer mlt_producer_new(mlt_profile profile)
{
    auto self = static_cast<mlt_producer>(mlt_zero_alloc(sizeof(struct mlt_producer_s)));
    if (!self)
        return nullptr;
    if (mlt_producer_init(self, nullptr) != 0) {
        std::free(self); // a failed init leaves no bag behind to own the block
        return nullptr;
    }
    mlt_service_set_profile(mlt_producer_service(self), profile);
    mlt_properties_set_double(bagOf(self), "aspect_ratio", profile ? mlt_profile_sar(profile) : 0.0);
    return self;
}

mlt_service mlt_producer_service(mlt_producer self)
{
    return self ? &self->parent : nullptr;
}

mlt_properties mlt_producer_properties(mlt_producer self)
{
    return self ? bagOf(self) : nullptr;
}

void mlt_producer_close(mlt_producer self)
{
    if (self)
        mlt_service_close(mlt_producer_service(self));
}

int mlt_producer_seek(mlt_producer self, mlt_position position)
{
    if (!self)
        return 0;
    mlt_properties properties = bagOf(self);
    if (mlt_producer_is_cut(self))
        mlt_producer_seek(mlt_producer_cut_parent(self), position + mlt_producer_get_in(self));
    position = resolveSeek(self, position);
    const int ignorePoints = mlt_properties_get_int(properties, "ignore_points");
    mlt_properties_set_position(properties, "_position", position);
    mlt_properties_set_position(properties, "_frame", position + (1 - ignorePoints) * mlt_producer_get_in(self));
    return 0;
}

int mlt_producer_seek_time(mlt_producer self, const char *time)
{
    if (!self)
        return 0;
    mlt_properties properties = bagOf(self);
    mlt_properties_set(properties, "_seek_time", time);
    return mlt_producer_seek(self, mlt_properties_get_position(properties, "_seek_time"));
}

mlt_position mlt_producer_position(mlt_producer self)
{
    return self ? mlt_properties_get_position(bagOf(self), "_position") : 0;
}

mlt_position mlt_producer_frame(mlt_producer self)
{
    return self ? mlt_properties_get_position(bagOf(self), "_frame") : 0;
}

char *mlt_producer_frame_time(mlt_producer self, mlt_time_format format)
{
    return self ? mlt_properties_get_time(bagOf(self), "_frame", format) : nullptr;
}

char *mlt_producer_get_length_time(mlt_producer self, mlt_time_format format)
{
    return self ? mlt_properties_get_time(bagOf(self), "length", format) : nullptr;
}

int mlt_producer_set_speed(mlt_producer self, double speed)
{
    return self ? mlt_properties_set_double(bagOf(self), "_speed", speed) : 1;
}

double mlt_producer_get_speed(mlt_producer self)
{
    return self ? mlt_properties_get_double(bagOf(self), "_speed") : 0.0;
}

double mlt_producer_get_fps(mlt_producer self)
{
    return mlt_profile_fps(mlt_service_profile(mlt_producer_service(self)));
}

void mlt_producer_prepare_next(mlt_producer self)
{
    const double speed = mlt_producer_get_speed(self);
    if (speed != 0)
        mlt_producer_seek(self, mlt_producer_position(self) + static_cast<mlt_position>(speed));
}

void *mlt_producer_set_in_and_out(mlt_producer self, mlt_position in, mlt_position out)
{
    if (!self)
        return nullptr;
    mlt_properties properties = bagOf(self);
    const mlt_position length = mlt_producer_get_length(self);
    if (out < 0 || out >= length) {
        if (mlt_producer_is_blank(self))
            mlt_properties_set_position(properties, "length", out + 1);
        else
            out = length - 1;
    }
    in = std::clamp<mlt_position>(in, 0, std::max<mlt_position>(length - 1, 0));
    if (out < in)
        std::swap(in, out);
    if (length <= 0) {
        in = 0;
        out = -1;
    }
    setPositionQuietly(self, "in", in);
    mlt_properties_set_position(properties, "out", out);
    return nullptr;
}

void *mlt_producer_set_clip_in_and_out(mlt_producer self, mlt_position clip_in, mlt_position clip_out)
{
    if (!self)
        return nullptr;
    mlt_properties properties = bagOf(self);
    const mlt_position playtime = mlt_producer_get_playtime(self);
    if (clip_out >= playtime) {
        if (mlt_producer_is_blank(self)) {
            setPositionQuietly(self, "length", clip_out + 1);
            mlt_properties_set_position(properties, "out", clip_out);
        } else {
            clip_out = playtime - 1;
        }
    }
    if (clip_in >= playtime)
        clip_in = playtime - 1;
    mlt_position lo = std::min(clip_in, clip_out);
    const mlt_position hi = std::max(clip_in, clip_out);
    if (lo < 0 && hi >= 0)
        lo = 0;
    setPositionQuietly(self, "_clip_in", lo);
    mlt_properties_set_position(properties, "_clip_out", hi);
    return nullptr;
}

int mlt_producer_clear(mlt_producer self)
{
    if (!self)
        return 0;
    setPositionQuietly(self, "in", 0);
    mlt_properties_set_position(bagOf(self), "out", -1);
    return 0;
}

mlt_position mlt_producer_get_in(mlt_producer self)
{
    return self ? mlt_properties_get_position(bagOf(self), "in") : 0;
}

mlt_position mlt_producer_get_out(mlt_producer self)
{
    return self ? mlt_properties_get_position(bagOf(self), "out") : 0;
}

mlt_position mlt_producer_get_length(mlt_producer self)
{
    return self ? mlt_properties_get_position(bagOf(self), "length") : 0;
}

mlt_position mlt_producer_get_playtime(mlt_producer self)
{
    return self ? mlt_producer_get_out(self) - mlt_producer_get_in(self) + 1 : 0;
}

mlt_position mlt_producer_get_clip_in(mlt_producer self)
{
    return self ? mlt_properties_get_position(bagOf(self), "_clip_in") : 0;
}

mlt_position mlt_producer_get_clip_out(mlt_producer self)
{
    return self ? mlt_properties_get_position(bagOf(self), "_clip_out") : 0;
}

mlt_position mlt_producer_get_clip_playtime(mlt_producer self)
{
    const mlt_position clipIn = mlt_producer_get_clip_in(self);
    const mlt_position clipOut = mlt_producer_get_clip_out(self);
    if (clipIn < 0 || clipOut < 0)
        return mlt_producer_get_playtime(self);
    return clipOut - clipIn + 1;
}

int mlt_producer_is_cut(mlt_producer self)
{
    return self ? mlt_properties_get_int(bagOf(self), "_cut") : 0;
}

mlt_producer mlt_producer_cut_parent(mlt_producer self)
{
    if (!mlt_producer_is_cut(self))
        return self;
    auto parent = static_cast<mlt_producer>(mlt_properties_get_data(bagOf(self), "_cut_parent", nullptr));
    return parent ? parent : self;
}

int mlt_producer_is_mix(mlt_producer self)
{
    return self && mlt_properties_get_data(bagOf(self), "mlt_mix", nullptr) != nullptr;
}

int mlt_producer_is_blank(mlt_producer self)
{
    if (!self)
        return 1;
    const char *resource = mlt_properties_get(bagOf(mlt_producer_cut_parent(self)), "resource");
    return resource && std::strcmp(resource, kBlank) == 0;
}

mlt_producer mlt_producer_cut(mlt_producer self, mlt_position in, mlt_position out)
{
    if (!self)
        return nullptr;
    mlt_producer parent = mlt_producer_cut_parent(self);
    mlt_producer cut = mlt_producer_new(mlt_service_profile(mlt_producer_service(self)));
    if (!cut)
        return nullptr;
    mlt_properties properties = bagOf(cut);
    mlt_properties parentBag = bagOf(parent);
    mlt_events_block(properties, cut); // a cut never announces its own changes
    const mlt_position length = mlt_producer_get_length(parent);
    if (!mlt_producer_is_blank(self) && (out < 0 || out >= length))
        out = length - 1;
    mlt_properties_inc_ref(parentBag);
    mlt_properties_set_int(properties, "_cut", 1);
    mlt_properties_set_data(properties, "_cut_parent", parent, 0, closeProducer, nullptr);
    mlt_properties_set_position(properties, "length", length);
    mlt_properties_set_double(properties, "aspect_ratio", mlt_properties_get_double(parentBag, "aspect_ratio"));
    mlt_producer_set_in_and_out(cut, std::max<mlt_position>(in, 0), out);
    return cut;
}

int mlt_producer_attach(mlt_producer self, mlt_filter filter)
{
    return mlt_service_attach(mlt_producer_service(self), filter);
}

int mlt_producer_detach(mlt_producer self, mlt_filter filter)
{
    return mlt_service_detach(mlt_producer_service(self), filter);
}

mlt_filter mlt_producer_filter(mlt_producer self, int index)
{
    return mlt_service_filter(mlt_producer_service(self), index);
}

mlt_producer_subtype mlt_producer_get_subtype(mlt_producer self)
{
    return self ? static_cast<mlt_producer_subtype>(mlt_properties_get_int(bagOf(self), "producer_subtype"))
                : mlt_producer_subtype_none;
}

double mlt_producer_get_content_mode_scale(mlt_producer self)
{
    mlt_profile profile = mlt_service_profile(mlt_producer_service(self));
    if (!profile)
        return 1.0;
    mlt_properties properties = bagOf(self);
    const int width = mlt_properties_get_int(properties, "width");
    const int height = mlt_properties_get_int(properties, "height");
    if (width <= 0 || height <= 0)
        return 1.0;
    return mlt_content_mode_scale(mlt_properties_get_int(properties, "content_mode"), profile->width,
                                  profile->height, width, height);
}

int mlt_producer_push_video(mlt_producer self, void *data, int size, int64_t pts, int64_t dts, int renderable)
{
    return self && self->push_video ? self->push_video(self, data, size, pts, dts, renderable) : 0;
}

int mlt_producer_push_audio(mlt_producer self, void *data, int size, int64_t pts, int64_t dts)
{
    return self && self->push_audio ? self->push_audio(self, data, size, pts, dts) : 0;
}

void mlt_producer_purge(mlt_producer self)
{
    if (!self)
        return;
    int value = kProducerPurge;
    mlt_service_chain_notify(mlt_producer_service(mlt_producer_cut_parent(self)), mlt_service_purge_event, &value,
                             nullptr);
}

void mlt_producer_yield(mlt_producer self, int value)
{
    if (!self)
        return;
    mlt_service_chain_notify(mlt_producer_service(mlt_producer_cut_parent(self)), mlt_service_yield_event, &value,
                             nullptr);
}

int mlt_producer_optimise(mlt_producer self)
{
    mlt::internal::CutClonePlanner planner;
    if (mlt_parser parser = mlt_parser_new()) {
        mlt_properties_set_data(mlt_parser_properties(parser), kPlannerKey, &planner, 0, nullptr, nullptr);
        parser->on_start_producer = planProducer;
        parser->on_start_track = planTrackStart;
        parser->on_end_track = planTrackEnd;
        mlt_parser_start(parser, mlt_producer_service(self));
        mlt_parser_close(parser);
    }
    planner.assignClones();
    return 1;
}

void mlt_producer_set_clones(mlt_producer self, int count)
{
    mlt_producer parent = mlt_producer_cut_parent(self);
    if (!parent)
        return;
    count = std::max(count, 0);
    mlt_properties properties = bagOf(parent);
    const int existing = mlt_properties_get_int(properties, "_clones");
    for (int index = existing; index < count; ++index) {
        mlt_producer clone = makeClone(parent);
        if (!clone)
            continue;
        mlt_properties_inherit(bagOf(clone), properties);
        mlt_properties_set_data(properties, cloneKey(index).c_str(), clone, 0, closeProducer, nullptr);
    }
    for (int index = count; index < existing; ++index)
        mlt_properties_set_data(properties, cloneKey(index).c_str(), nullptr, 0, nullptr, nullptr);
    for (int index = 0; index < count; ++index) {
        auto clone = static_cast<mlt_producer>(mlt_properties_get_data(properties, cloneKey(index).c_str(), nullptr));
        if (clone)
            mlt_properties_inherit(bagOf(clone), properties);
    }
    mlt_properties_set_int(properties, "_clones", count);
}

} // extern "C"
