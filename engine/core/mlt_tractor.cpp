/*
 * mlt_tractor.cpp -- the producer for several tracks played at once: gathers one frame per
 * track through the field, picks the topmost visible picture and sound, and renders them for
 * its own output frame.
 */
#include "mlt_tractor.h"

#include "mlt_deque.h"
#include "mlt_events.h"
#include "mlt_frame.h"
#include "mlt_log.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// "hide" bits of a track frame.
constexpr int kHidePicture = 1;
constexpr int kHideSound = 2;

// Rendering hints handed from the output frame to the picture frame it renders.
constexpr const char *kRenderHints =
    "rescale.interp resize_alpha distort consumer_deinterlace deinterlace_method consumer_tff";
// What a rendered picture hands back to the frame it was rendered for.
constexpr const char *kRenderedShape =
    "width height format aspect_ratio progressive distort colorspace force_full_luma top_field_first";
// What the output frame takes from the first (lowest) picture as soon as it is gathered.
constexpr const char *kPictureShape = "width height meta.media.width meta.media.height progressive aspect_ratio";

mlt_properties bagOf(mlt_tractor self)
{
    return &self->parent.parent.parent;
}

mlt_tractor tractorOf(mlt_producer producer)
{
    return static_cast<mlt_tractor>(producer->child);
}

void closeFrame(void *frame)
{
    mlt_frame_close(static_cast<mlt_frame>(frame));
}

void closeMultitrack(void *multitrack)
{
    mlt_multitrack_close(static_cast<mlt_multitrack>(multitrack));
}

void closeField(void *field)
{
    mlt_field_close(static_cast<mlt_field>(field));
}

void closeEvent(void *event)
{
    mlt_event_close(static_cast<mlt_event>(event));
}

// A data queue owns its items (property bags) and releases them with itself.
void closeQueue(void *data)
{
    auto queue = static_cast<mlt_deque>(data);
    while (mlt_deque_count(queue) > 0)
        mlt_properties_close(static_cast<mlt_properties>(mlt_deque_pop_front(queue)));
    mlt_deque_close(queue);
}

void onMultitrackChanged(mlt_properties, mlt_tractor self)
{
    mlt_tractor_refresh(self);
}

mlt_multitrack multitrackOf(mlt_producer producer)
{
    mlt_properties owner = mlt_producer_properties(mlt_producer_cut_parent(producer));
    return static_cast<mlt_multitrack>(mlt_properties_get_data(owner, "multitrack", nullptr));
}

// Renders the picture frame stacked on frame (the output frame, or a track frame that draws over
// the picture beneath it) and hands the result back to frame.
int renderPicture(mlt_frame frame, uint8_t **image, mlt_image_format *format, int *width, int *height,
                  int writable)
{
    mlt_frame picture = mlt_frame_pop_frame(frame);
    if (!picture)
        return 1;
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties pictureProperties = mlt_frame_properties(picture);
    if (mlt_producer producer = mlt_frame_get_original_producer(frame))
        mlt_multitrack_surpass_purge(multitrackOf(producer), mlt_frame_get_position(frame));
    mlt_properties_pass_list(pictureProperties, properties, kRenderHints);
    mlt_frame_set_consumer_frame(picture, mlt_frame_consumer_frame(frame));
    mlt_frame_set_tractor_frame(picture, frame);
    const int error = mlt_frame_get_image(picture, image, format, width, height, writable);
    if (error != 0)
        return error;
    int size = 0;
    mlt_properties_get_data(pictureProperties, "image", &size);
    mlt_frame_set_image(frame, *image, size, nullptr);
    mlt_frame_transfer_image(frame, picture);
    mlt_properties_pass_list(properties, pictureProperties, kRenderedShape);
    mlt_properties_set_data(properties, "cpu_csc", mlt_properties_get_data(pictureProperties, "cpu_csc", nullptr), 0,
                            nullptr, nullptr);
    frame->convert_image = picture->convert_image;
    frame->convert_audio = picture->convert_audio;
    return 0;
}

// Renders the sound frame stacked on frame and records its shape on frame.
int renderSound(mlt_frame frame, void **buffer, mlt_audio_format *format, int *frequency, int *channels,
                int *samples)
{
    auto sound = static_cast<mlt_frame>(mlt_frame_pop_audio(frame));
    if (!sound)
        return 1;
    mlt_frame_get_audio(sound, buffer, format, frequency, channels, samples);
    mlt_properties properties = mlt_frame_properties(frame);
    mlt_properties_set_int(properties, "audio_frequency", *frequency);
    mlt_properties_set_int(properties, "audio_channels", *channels);
    mlt_properties_set_int(properties, "audio_samples", *samples);
    return 0;
}

// Puts the frame beneath at the bottom of a stack, under the callback that renders it, so that
// work on the upper frame that asks for the image or sound beneath it gets that frame's.
void stackBeneath(mlt_deque stack, void *render, mlt_frame beneath)
{
    mlt_deque_push_front(stack, render);
    mlt_deque_push_front(stack, beneath);
}

bool hasPrefix(const char *name, const char *prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// One pass over the tracks: what has been picked so far.
struct Gathering
{
    mlt_frame output = nullptr;
    std::string keyPrefix;
    bool globalFeed = false;
    mlt_frame picture = nullptr;
    mlt_frame firstPicture = nullptr;
    mlt_frame sound = nullptr;
    int imageCount = 0;
    mlt_deque queue = nullptr;
};

void copyMissingMeta(mlt_frame output, mlt_frame track)
{
    mlt_properties target = mlt_frame_properties(output);
    mlt_properties source = mlt_frame_properties(track);
    mlt_properties_lock(source);
    const int count = mlt_properties_count(source);
    for (int index = 0; index < count; ++index) {
        const char *name = mlt_properties_get_name(source, index);
        const char *value = mlt_properties_get_value(source, index);
        if (value && hasPrefix(name, "meta.") && !mlt_properties_get(target, name))
            mlt_properties_set(target, name, value);
    }
    mlt_properties_unlock(source);
}

void adoptConverters(mlt_frame output, mlt_frame track)
{
    if (!output->convert_image)
        output->convert_image = track->convert_image;
    if (!output->convert_audio)
        output->convert_audio = track->convert_audio;
}

// Moves the items of the queue stored under name on frame that pass keep into the tractor's
// queue; all of them when final_only is false.
void moveQueueItems(Gathering &gathering, mlt_frame frame, const char *name, bool final_only)
{
    auto from = static_cast<mlt_deque>(mlt_properties_get_data(mlt_frame_properties(frame), name, nullptr));
    if (!from)
        return;
    for (int index = 0; index < mlt_deque_count(from);) {
        auto item = static_cast<mlt_properties>(mlt_deque_peek(from, index));
        if (final_only && !mlt_properties_get_int(item, "final")) {
            ++index;
            continue;
        }
        if (!gathering.queue && !(gathering.queue = mlt_deque_init()))
            return;
        mlt_deque_remove_at(from, index);
        mlt_deque_push_back(gathering.queue, item);
    }
}

void takeTrackFrame(Gathering &gathering, mlt_frame track, int index, bool last)
{
    mlt_properties properties = mlt_frame_properties(track);
    copyMissingMeta(gathering.output, track);
    adoptConverters(gathering.output, track);
    // A frame made of effects alone draws over what lies beneath it; with nothing beneath yet
    // it has nothing to show.
    if (mlt_properties_get_int(properties, "fx_cut"))
        mlt_properties_set_int(properties, "hide",
                               (gathering.picture ? 0 : kHidePicture) + (gathering.sound ? 0 : kHideSound));
    const std::string key = gathering.keyPrefix + std::to_string(index);
    mlt_properties_set_data(mlt_frame_properties(gathering.output), key.c_str(), track, 0, closeFrame, nullptr);
    if (gathering.globalFeed && !last)
        moveQueueItems(gathering, track, "data_queue", true);
    moveQueueItems(gathering, track, "global_queue", false);

    const int hide = mlt_properties_get_int(properties, "hide");
    if (!mlt_frame_is_test_audio(track) && !(hide & kHideSound)) {
        if (gathering.sound)
            stackBeneath(track->stack_audio, reinterpret_cast<void *>(renderSound), gathering.sound);
        gathering.sound = track;
    }
    if (!mlt_frame_is_test_card(track) && !(hide & kHidePicture)) {
        if (gathering.picture)
            stackBeneath(track->stack_image, reinterpret_cast<void *>(renderPicture), gathering.picture);
        gathering.picture = track;
        if (!gathering.firstPicture)
            gathering.firstPicture = track;
        ++gathering.imageCount;
    }
}

// The collected data items travel on the first picture frame; with "global_feed" the output
// frame shows them too. The picture frame owns them: the output frame keeps it alive.
void placeQueue(Gathering &gathering)
{
    if (!gathering.queue)
        return;
    mlt_properties output = mlt_frame_properties(gathering.output);
    if (gathering.firstPicture) {
        mlt_properties_set_data(mlt_frame_properties(gathering.firstPicture), "global_queue", gathering.queue, 0,
                                closeQueue, nullptr);
        if (gathering.globalFeed)
            mlt_properties_set_data(output, "data_queue", gathering.queue, 0, nullptr, nullptr);
    } else if (gathering.globalFeed) {
        mlt_properties_set_data(output, "data_queue", gathering.queue, 0, closeQueue, nullptr);
    } else {
        closeQueue(gathering.queue);
    }
}

void finishOutput(Gathering &gathering, mlt_position position)
{
    mlt_frame output = gathering.output;
    mlt_properties properties = mlt_frame_properties(output);
    if (gathering.sound) {
        mlt_frame_push_audio(output, gathering.sound);
        mlt_frame_push_audio(output, reinterpret_cast<void *>(renderSound));
    }
    if (gathering.picture) {
        mlt_frame_push_frame(output, gathering.picture);
        mlt_frame_push_get_image(output, renderPicture);
        mlt_properties_pass_list(properties, mlt_frame_properties(gathering.firstPicture), kPictureShape);
        mlt_properties_set_int(properties, "image_count", gathering.imageCount);
    }
    placeQueue(gathering);
    mlt_frame_set_position(output, position);
    mlt_properties_set_int(properties, "test_audio", gathering.sound ? 0 : 1);
    mlt_properties_set_int(properties, "test_image", gathering.picture ? 0 : 1);
}

// The frame of a tractor with a multitrack: one frame per track from the top of the field.
mlt_frame gatherTracks(mlt_tractor self, mlt_multitrack multitrack)
{
    mlt_producer parent = &self->parent;
    mlt_properties properties = bagOf(self);
    mlt_producer_seek(mlt_multitrack_producer(multitrack), mlt_producer_frame(parent));
    mlt_producer_set_speed(mlt_multitrack_producer(multitrack), mlt_producer_get_speed(parent));

    Gathering gathering;
    gathering.output = mlt_frame_init(mlt_producer_service(parent));
    if (!gathering.output)
        return nullptr;
    const char *id = mlt_properties_get(properties, "_unique_id");
    gathering.keyPrefix = std::string("_") + (id ? id : "") + "_";
    gathering.globalFeed = mlt_properties_get_int(properties, "global_feed") != 0;

    // The multitrack marks the frame past its last track; a field that does not end in the
    // multitrack never does, so the pass also stops there.
    const int bound = mlt_multitrack_count(multitrack);
    for (int index = 0;; ++index) {
        mlt_frame track = nullptr;
        mlt_service_get_frame(self->producer, &track, index);
        if (!track)
            break;
        const bool last = mlt_properties_get_int(mlt_frame_properties(track), "last_track") != 0;
        takeTrackFrame(gathering, track, index, last);
        if (last || index >= bound)
            break;
    }
    finishOutput(gathering, mlt_producer_frame(parent) - mlt_producer_get_in(parent));
    return gathering.output;
}

// Without a multitrack the tractor's input delivers the frame as it is.
void passThrough(mlt_tractor self, mlt_frame *frame)
{
    mlt_producer parent = &self->parent;
    mlt_properties properties = bagOf(self);
    auto target = static_cast<mlt_producer>(mlt_properties_get_data(properties, "producer", nullptr));
    if (target) {
        mlt_producer_seek(target, mlt_producer_frame(parent));
        mlt_producer_set_speed(target, mlt_producer_get_speed(parent));
    } else {
        mlt_log(properties, MLT_LOG_ERROR, "tractor without a multitrack!!\n");
    }
    mlt_service_get_frame(self->producer, frame, 0);
}

int tractorFrame(mlt_producer parent, mlt_frame *frame, int index)
{
    mlt_tractor self = tractorOf(parent);
    auto multitrack =
        static_cast<mlt_multitrack>(mlt_properties_get_data(bagOf(self), "multitrack", nullptr));
    if (index != 0 || !self->producer) {
        *frame = mlt_frame_init(mlt_producer_service(parent));
        mlt_frame_set_position(*frame, mlt_producer_position(parent));
    } else if (multitrack) {
        *frame = gatherTracks(self, multitrack);
    } else {
        passThrough(self, frame);
    }
    mlt_producer_prepare_next(parent);
    return 0;
}

// Notifications go down the field, then to the embedding object's hook.
void notifyField(mlt_service service, mlt_service_event event, void *value, void *other)
{
    auto producer = reinterpret_cast<mlt_producer>(service);
    mlt_tractor self = tractorOf(producer);
    mlt_service_chain_notify(self->producer, event, value, other);
    if (producer->chain_notify)
        producer->chain_notify(producer, event, value, other);
}

int initBare(mlt_tractor self, void *child)
{
    std::memset(static_cast<void *>(self), 0, sizeof(struct mlt_tractor_s));
    self->child = child;
    mlt_producer producer = &self->parent;
    if (mlt_producer_init(producer, self) != 0)
        return 1;
    producer->get_frame = tractorFrame;
    producer->parent.chain_notify = notifyField;
    mlt_properties properties = bagOf(self);
    mlt_properties_set(properties, "resource", "<tractor>");
    mlt_properties_set(properties, "mlt_type", "mlt_producer");
    mlt_properties_set(properties, "mlt_service", "tractor");
    mlt_properties_set_int(properties, "in", 0);
    mlt_properties_set_int(properties, "out", -1);
    mlt_properties_set_int(properties, "length", 0);
    return 0;
}

// Gives a bare tractor its multitrack and field, released with its bag (the listener first,
// then the field, then the multitrack).
int attachTracks(mlt_tractor self)
{
    mlt_multitrack multitrack = mlt_multitrack_init();
    if (!multitrack)
        return 1;
    mlt_field field = mlt_field_new(multitrack, self);
    if (!field) {
        mlt_multitrack_close(multitrack);
        return 1;
    }
    mlt_properties properties = bagOf(self);
    mlt_properties_set_data(properties, "multitrack", multitrack, 0, closeMultitrack, nullptr);
    mlt_properties_set_data(properties, "field", field, 0, closeField, nullptr);
    // The listener lets go of the multitrack when the tractor goes, even if the multitrack
    // outlives it.
    mlt_event listener = mlt_events_listen(mlt_multitrack_properties(multitrack), self, "producer-changed",
                                           reinterpret_cast<mlt_listener>(onMultitrackChanged));
    mlt_event_inc_ref(listener);
    mlt_properties_set_data(properties, "_multitrack_listener", listener, 0, closeEvent, nullptr);
    return 0;
}

mlt_tractor allocateTractor()
{
    return static_cast<mlt_tractor>(mlt_zero_alloc(sizeof(struct mlt_tractor_s)));
}

} // namespace

extern "C" {

mlt_tractor mlt_tractor_init(void)
{
    mlt_tractor self = allocateTractor();
    if (self && initBare(self, nullptr) != 0) {
        std::free(self);
        return nullptr;
    }
    return self;
}

mlt_tractor mlt_tractor_new(void)
{
    mlt_tractor self = mlt_tractor_init();
    if (self && attachTracks(self) != 0) {
        mlt_tractor_close(self);
        return nullptr;
    }
    return self;
}

int mlt_tractor_child_init(mlt_tractor self, void *child)
{
    if (!self || initBare(self, child) != 0)
        return 1;
    return attachTracks(self);
}

mlt_service mlt_tractor_service(mlt_tractor self)
{
    return self ? &self->parent.parent : nullptr;
}

mlt_producer mlt_tractor_producer(mlt_tractor self)
{
    return self ? &self->parent : nullptr;
}

mlt_properties mlt_tractor_properties(mlt_tractor self)
{
    return self ? bagOf(self) : nullptr;
}

void mlt_tractor_close(mlt_tractor self)
{
    if (self)
        mlt_producer_close(&self->parent);
}

mlt_field mlt_tractor_field(mlt_tractor self)
{
    return self ? static_cast<mlt_field>(mlt_properties_get_data(bagOf(self), "field", nullptr)) : nullptr;
}

mlt_multitrack mlt_tractor_multitrack(mlt_tractor self)
{
    return self ? static_cast<mlt_multitrack>(mlt_properties_get_data(bagOf(self), "multitrack", nullptr))
                : nullptr;
}

int mlt_tractor_connect(mlt_tractor self, mlt_service producer)
{
    if (!self)
        return -1;
    const int error = mlt_service_connect_producer(mlt_tractor_service(self), producer, 0);
    if (error == 0)
        self->producer = producer;
    return error;
}

int mlt_tractor_set_track(mlt_tractor self, mlt_producer producer, int index)
{
    return mlt_multitrack_connect(mlt_tractor_multitrack(self), producer, index);
}

mlt_producer mlt_tractor_get_track(mlt_tractor self, int index)
{
    return mlt_multitrack_track(mlt_tractor_multitrack(self), index);
}

void mlt_tractor_refresh(mlt_tractor self)
{
    mlt_multitrack multitrack = mlt_tractor_multitrack(self);
    if (!multitrack)
        return;
    mlt_properties properties = bagOf(self);
    mlt_properties multitrackProperties = mlt_multitrack_properties(multitrack);
    mlt_events_block(multitrackProperties, multitrack);
    mlt_events_block(properties, self);
    mlt_multitrack_refresh(multitrack);
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", mlt_properties_get_position(multitrackProperties, "out"));
    mlt_events_unblock(properties, self);
    mlt_events_unblock(multitrackProperties, multitrack);
    mlt_properties_set_position(properties, "length", mlt_properties_get_position(multitrackProperties, "length"));
}

} // extern "C"
