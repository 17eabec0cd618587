/*
 * mlt_playlist.cpp -- clips played one after another: entries and their lay-out, the frame
 * callback, editing, blanks and mixes.
 */
#include "mlt_playlist.h"

#include "internal/FieldStack.h"

#include "mlt_events.h"
#include "mlt_field.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_profile.h"
#include "mlt_tractor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Entry slots are added this many at a time.
constexpr int kGrowBy = 10;

// "eof" rules past the last clip.
constexpr int kEndPause = 0;
constexpr int kEndLoop = 1;

// Speeds closer than this to the last one do not rescale a clip.
constexpr double kSpeedTolerance = 0.1;

mlt_properties bagOf(mlt_playlist self)
{
    return &self->parent.parent.parent;
}

mlt_playlist playlistOf(mlt_producer producer)
{
    return static_cast<mlt_playlist>(producer->child);
}

mlt_properties bagOf(mlt_producer producer)
{
    return mlt_producer_properties(producer);
}

// Editing runs with the playlist's own listeners blocked and lays the playlist out once at
// the end; scopes nest.
class EditScope
{
public:
    explicit EditScope(mlt_playlist self) : self_(self) { mlt_events_block(bagOf(self_), self_); }
    ~EditScope()
    {
        mlt_events_unblock(bagOf(self_), self_);
        mlt_playlist_virtual_refresh(self_);
    }
    EditScope(const EditScope &) = delete;
    EditScope &operator=(const EditScope &) = delete;

private:
    mlt_playlist self_;
};

mlt_playlist_entry *entryAt(mlt_playlist self, int index)
{
    return self && index >= 0 && index < self->count ? self->list[index] : nullptr;
}

mlt_producer clipAt(mlt_playlist self, int index)
{
    mlt_playlist_entry *entry = entryAt(self, index);
    return entry ? entry->producer : nullptr;
}

mlt_position periodOf(const mlt_playlist_entry *entry)
{
    return entry->frame_out - entry->frame_in + 1;
}

mlt_position totalLength(mlt_playlist self)
{
    mlt_position total = 0;
    for (int index = 0; index < self->count; ++index)
        total += self->list[index]->frame_count;
    return total;
}

// The clip holding position and the offset into it; index count past the end.
struct Placement
{
    int index;
    mlt_position offset;
};

Placement placementOf(mlt_playlist self, mlt_position position)
{
    if (position < 0)
        return {0, 0};
    for (int index = 0; index < self->count; ++index) {
        const mlt_position count = self->list[index]->frame_count;
        if (position < count)
            return {index, position};
        position -= count;
    }
    return {self->count, position};
}

void onClipChanged(mlt_properties, mlt_playlist self)
{
    mlt_playlist_virtual_refresh(self);
}

// "playlist-next" hands its listener the clip index it was fired with.
void clipIndexTransmitter(mlt_listener listener, mlt_properties owner, mlt_service service, void **args)
{
    using Listener = void (*)(mlt_properties, mlt_service, void *);
    reinterpret_cast<Listener>(listener)(owner, service, args[0]);
}

bool reserveEntries(mlt_playlist self, int needed)
{
    if (needed <= self->size)
        return true;
    const int size = self->size + kGrowBy;
    auto list = static_cast<mlt_playlist_entry **>(
        std::realloc(self->list, sizeof(mlt_playlist_entry *) * static_cast<size_t>(size)));
    if (!list)
        return false;
    std::fill(list + self->size, list + size, nullptr);
    self->list = list;
    self->size = size;
    return true;
}

// Takes over the caller's reference on cut and places it at index; false when memory runs out
// (the cut is then released).
bool insertEntry(mlt_playlist self, int index, mlt_producer cut, int repeat = 1)
{
    auto entry = static_cast<mlt_playlist_entry *>(std::calloc(1, sizeof(mlt_playlist_entry)));
    if (!entry || !reserveEntries(self, self->count + 1)) {
        std::free(entry);
        mlt_producer_close(cut);
        return false;
    }
    mlt_properties properties = bagOf(cut);
    mlt_properties_set_int(properties, "eof", kEndPause);
    mlt_producer_set_speed(cut, 0);
    entry->producer = cut;
    entry->repeat = repeat;
    entry->frame_in = mlt_producer_get_in(cut);
    entry->frame_out = mlt_producer_get_out(cut);
    entry->cut_playtime = mlt_producer_get_playtime(cut);
    entry->event = mlt_events_listen(bagOf(mlt_producer_cut_parent(cut)), self, "producer-changed",
                                     reinterpret_cast<mlt_listener>(onClipChanged));
    mlt_event_inc_ref(entry->event);
    index = std::clamp(index, 0, self->count);
    std::memmove(self->list + index + 1, self->list + index,
                 sizeof(mlt_playlist_entry *) * static_cast<size_t>(self->count - index));
    self->list[index] = entry;
    ++self->count;
    return true;
}

void clearLink(mlt_properties properties, const char *name)
{
    mlt_properties_set_data(properties, name, nullptr, 0, nullptr, nullptr);
}

void linkData(mlt_properties properties, const char *name, void *target)
{
    mlt_properties_set_data(properties, name, target, 0, nullptr, nullptr);
}

void *linkOf(mlt_producer producer, const char *name)
{
    return producer ? mlt_properties_get_data(bagOf(producer), name, nullptr) : nullptr;
}

mlt_producer parentAt(mlt_playlist self, int index)
{
    mlt_producer clip = clipAt(self, index);
    return clip ? mlt_producer_cut_parent(clip) : nullptr;
}

// Mix links hold no references and may outlive what they point at once a clip was handed on,
// so a link is only followed when it names the live neighbour on its side.
mlt_producer linkedNeighbour(mlt_playlist self, mlt_producer from, const char *name, int index, bool parent)
{
    mlt_producer neighbour = parent ? parentAt(self, index) : clipAt(self, index);
    return neighbour && linkOf(from, name) == neighbour ? neighbour : nullptr;
}

// A clip that leaves the playlist takes its mix links with it, on both sides.
void unlinkNeighbours(mlt_playlist self, int index)
{
    mlt_producer cut = clipAt(self, index);
    mlt_producer parent = mlt_producer_cut_parent(cut);
    const bool mix = mlt_producer_is_mix(parent);
    mlt_producer owner = mix ? parent : cut;
    if (mlt_producer before = linkedNeighbour(self, owner, "mix_in", index - 1, !mix))
        clearLink(bagOf(before), "mix_out");
    if (mlt_producer after = linkedNeighbour(self, owner, "mix_out", index + 1, !mix))
        clearLink(bagOf(after), "mix_in");
    clearLink(bagOf(owner), "mix_in");
    clearLink(bagOf(owner), "mix_out");
}

void releaseEntry(mlt_playlist_entry *entry)
{
    mlt_event_close(entry->event);
    mlt_producer_close(entry->producer);
    entry->event = nullptr;
    entry->producer = nullptr;
}

void dropEntry(mlt_playlist self, int index)
{
    mlt_playlist_entry *entry = self->list[index];
    if (entry->producer && !entry->keep_links)
        unlinkNeighbours(self, index);
    releaseEntry(entry);
    std::free(entry);
    std::memmove(self->list + index, self->list + index + 1,
                 sizeof(mlt_playlist_entry *) * static_cast<size_t>(self->count - index - 1));
    self->list[--self->count] = nullptr;
}

void releaseAll(mlt_playlist self)
{
    while (self->count > 0)
        dropEntry(self, self->count - 1);
}

void closePlaylist(mlt_producer producer)
{
    mlt_playlist self = playlistOf(producer);
    releaseAll(self);
    std::free(self->list);
    self->list = nullptr;
    self->size = 0;
    mlt_producer_close(self->blank);
    self->blank = nullptr;
}

// A clip of the whole or part of producer: a cut given without a window is taken as it is.
mlt_producer cutFor(mlt_producer producer, mlt_position in, mlt_position out)
{
    if (mlt_producer_is_cut(producer) && in < 0 && out < 0) {
        mlt_properties_inc_ref(bagOf(producer));
        return producer;
    }
    if (in < 0 && out < 0) {
        in = mlt_producer_get_in(producer);
        out = mlt_producer_get_out(producer);
    }
    return mlt_producer_cut(producer, in, out);
}

mlt_tractor mixTractorOf(mlt_producer cut)
{
    mlt_producer parent = mlt_producer_cut_parent(cut);
    return mlt_producer_is_mix(parent) ? static_cast<mlt_tractor>(parent->child) : nullptr;
}

// Fires name on the source of a clip: its cut parent, or every track's cut parent of a mix.
void fireOnClip(mlt_playlist self, int index, const char *name)
{
    mlt_producer clip = clipAt(self, index);
    if (!clip)
        return;
    mlt_producer parent = mlt_producer_cut_parent(clip);
    const char *service = mlt_properties_get(bagOf(parent), "mlt_service");
    if (service && std::strcmp(service, "tractor") == 0) {
        auto tractor = static_cast<mlt_tractor>(parent->child);
        mlt_multitrack multitrack = mlt_tractor_multitrack(tractor);
        for (int track = 0; track < mlt_multitrack_count(multitrack); ++track)
            if (mlt_producer source = mlt_multitrack_track(multitrack, track))
                mlt_events_fire(bagOf(mlt_producer_cut_parent(source)), name, static_cast<void *>(nullptr));
        return;
    }
    mlt_events_fire(bagOf(parent), name, static_cast<void *>(nullptr));
}

void blockClipSources(mlt_producer clip, bool block)
{
    if (!clip)
        return;
    mlt_producer parent = mlt_producer_cut_parent(clip);
    auto apply = [block](mlt_producer source) {
        block ? mlt_events_block(bagOf(source), source) : mlt_events_unblock(bagOf(source), source);
    };
    const char *service = mlt_properties_get(bagOf(parent), "mlt_service");
    if (service && std::strcmp(service, "tractor") == 0) {
        mlt_multitrack multitrack = mlt_tractor_multitrack(static_cast<mlt_tractor>(parent->child));
        for (int track = 0; track < mlt_multitrack_count(multitrack); ++track)
            if (mlt_producer source = mlt_multitrack_track(multitrack, track))
                apply(mlt_producer_cut_parent(source));
        return;
    }
    apply(parent);
}

// Tells the sources that the play head left one clip and will soon reach the next.
void announceClipChange(mlt_playlist self, int current)
{
    mlt_properties properties = bagOf(self);
    const int previous = mlt_properties_get_int(properties, "prev-clip");
    if (current == previous)
        return;
    mlt_producer clip = clipAt(self, current);
    blockClipSources(clip, true);
    if (entryAt(self, previous))
        fireOnClip(self, previous, "producer-next");
    const int prepared = mlt_properties_get_int(properties, "next-clip");
    if (entryAt(self, prepared) && prepared != current)
        fireOnClip(self, prepared, "producer-next");
    mlt_properties_set_int(properties, "prev-clip", current);
    if (self->count >= 2) {
        const int following = (current + 1) % self->count;
        fireOnClip(self, following, "producer-prepare");
        mlt_properties_set_int(properties, "next-clip", following);
    }
    blockClipSources(clip, false);
}

// "autoclose": clips behind the play head are let go of as soon as the next one starts.
void closeClipsBefore(mlt_playlist self, int index)
{
    for (int before = 0; before < index; ++before)
        releaseEntry(self->list[before]);
}

// What the frame callback plays: the clip source positioned at the play head.
struct PlayHead
{
    int index;              // the clip, or -1 for the blank producer
    mlt_position offset;    // into the clip
    mlt_producer source;    // the cut (or the blank producer)
};

PlayHead seekPlayHead(mlt_playlist self)
{
    mlt_producer producer = &self->parent;
    mlt_properties properties = bagOf(self);
    Placement placement = placementOf(self, mlt_producer_frame(producer));
    if (placement.index >= self->count && self->count > 0) {
        switch (mlt_properties_get_int(properties, "eof")) {
        case kEndPause: {
            mlt_playlist_entry *last = self->list[self->count - 1];
            mlt_producer_set_speed(producer, 0);
            if (last->producer)
                mlt_producer_set_speed(last->producer, 0);
            placement = {self->count - 1, std::max<mlt_position>(last->frame_count - 1, 0)};
            break;
        }
        case kEndLoop:
            mlt_producer_seek(producer, 0);
            placement = placementOf(self, mlt_producer_frame(producer));
            break;
        default:
            break;
        }
    }
    mlt_playlist_entry *entry = entryAt(self, placement.index);
    if (!entry || !entry->producer || entry->frame_count <= 0)
        return {-1, 0, self->blank};
    if (mlt_properties_get_int(properties, "autoclose") && placement.offset <= 1)
        closeClipsBefore(self, placement.index);
    mlt_producer_seek(entry->producer, placement.offset % (entry->frame_count / entry->repeat));
    return {placement.index, placement.offset, entry->producer};
}

// A clip of effects alone: a frame carrying its parent's and its own filters.
mlt_frame effectsFrame(mlt_playlist self, mlt_producer cut)
{
    mlt_frame frame = mlt_frame_init(mlt_playlist_service(self));
    if (!frame)
        return nullptr;
    mlt_frame_set_position(frame, mlt_producer_frame(cut));
    mlt_service_apply_filters(mlt_producer_service(mlt_producer_cut_parent(cut)), frame, 0);
    mlt_service_apply_filters(mlt_producer_service(cut), frame, 0);
    mlt_properties_set_int(mlt_frame_properties(frame), "fx_cut", 1);
    return frame;
}

int playlistFrame(mlt_producer producer, mlt_frame *frame, int index)
{
    mlt_playlist self = playlistOf(producer);
    mlt_properties properties = bagOf(self);
    announceClipChange(self, mlt_playlist_current_clip(self));
    const PlayHead head = seekPlayHead(self);

    if (mlt_producer_position(producer) == mlt_producer_get_playtime(producer) - 2) {
        int clip = head.index;
        mlt_events_fire(properties, "playlist-next", &clip, static_cast<void *>(nullptr));
    }

    int result = 0;
    if (mlt_properties_get_int(bagOf(head.source), "meta.fx_cut"))
        *frame = effectsFrame(self, head.source);
    else
        result = mlt_service_get_frame(mlt_producer_service(head.source), frame, index);
    if (!*frame)
        return result;
    mlt_properties frameProperties = mlt_frame_properties(*frame);

    if (mlt_playlist_entry *entry = entryAt(self, head.index)) {
        if (mlt_properties_get_int(frameProperties, "end_of_clip") && head.offset != entry->frame_out)
            mlt_playlist_virtual_refresh(self);
        if (entry->frame_count / entry->repeat == 1) {
            mlt_properties_set_int(frameProperties, "consumer_deinterlace", 1);
            mlt_properties_set_int(frameProperties, "test_audio", 1);
        }
    }
    using Notifier = void (*)(void *);
    if (auto notifier = reinterpret_cast<Notifier>(mlt_properties_get_data(properties, "notifier", nullptr)))
        notifier(mlt_properties_get_data(properties, "notifier_arg", nullptr));

    mlt_frame_set_position(*frame, mlt_producer_frame(producer));
    mlt_producer_prepare_next(producer);
    return result;
}

// Moves the play head by shift when it lies in a clip after the one at index.
void keepPlayHead(mlt_playlist self, Placement before, int index, mlt_position start, mlt_position shift)
{
    mlt_producer producer = &self->parent;
    if (before.index == index)
        mlt_producer_seek(producer, start);
    else if (before.index > index && shift != 0)
        mlt_producer_seek(producer, mlt_producer_position(producer) + shift);
}

// Gives the parts of the mix at index back to its neighbours: a linked neighbour grows back
// over its part, a neighbour the mix swallowed comes back as a clip of its own. Returns the
// mix's index afterwards.
int returnMixParts(mlt_playlist self, int index)
{
    mlt_producer parent = parentAt(self, index);
    mlt_tractor tractor = mixTractorOf(clipAt(self, index));
    mlt_producer head = mlt_tractor_get_track(tractor, 0);
    mlt_producer tail = mlt_tractor_get_track(tractor, 1);
    mlt_producer before = linkedNeighbour(self, parent, "mix_in", index - 1, false);
    mlt_producer after = linkedNeighbour(self, parent, "mix_out", index + 1, false);
    if (head && before) {
        mlt_producer_set_in_and_out(before, mlt_producer_get_in(before), mlt_producer_get_out(head));
    } else if (head && insertEntry(self, index, mlt_producer_cut(head, mlt_producer_get_in(head),
                                                                mlt_producer_get_out(head)))) {
        ++index;
    }
    if (tail && after)
        mlt_producer_set_in_and_out(after, mlt_producer_get_in(tail), mlt_producer_get_out(after));
    else if (tail)
        insertEntry(self, index + 1, mlt_producer_cut(tail, mlt_producer_get_in(tail), mlt_producer_get_out(tail)));
    return index;
}

// Copies the "meta." properties of one cut onto another under the same names.
void copyMeta(mlt_producer to, mlt_producer from)
{
    mlt_properties source = bagOf(from);
    mlt_properties target = bagOf(to);
    const int count = mlt_properties_count(source);
    for (int index = 0; index < count; ++index) {
        const char *name = mlt_properties_get_name(source, index);
        const char *value = mlt_properties_get_value(source, index);
        if (value && name && std::strncmp(name, "meta.", 5) == 0)
            mlt_properties_set(target, name, value);
    }
}

// After its parts moved: the mix tractor takes its length afresh (its parts are cuts, which
// announce nothing), the mix clip covers all of it and so do the transitions planted in it.
void refitMix(mlt_producer clip, mlt_position length)
{
    mlt_tractor tractor = mixTractorOf(clip);
    mlt_tractor_refresh(tractor);
    mlt_properties_set_position(bagOf(clip), "length", mlt_producer_get_length(mlt_tractor_producer(tractor)));
    mlt_producer_set_in_and_out(clip, 0, length - 1);
    for (mlt_service service : mlt::internal::fieldStackFromBottom(mlt_tractor_field(tractor)))
        if (mlt_service_identify(service) == mlt_service_transition_type)
            mlt_transition_set_in_and_out(reinterpret_cast<mlt_transition>(service), 0, length - 1);
}

// Positions a cut can still grow by at its end within its source; a blank grows without end.
mlt_position roomAfter(mlt_producer cut)
{
    if (mlt_producer_is_blank(cut))
        return INT64_MAX / 4;
    return mlt_producer_get_length(mlt_producer_cut_parent(cut)) - 1 - mlt_producer_get_out(cut);
}

// A mix clip's window moved by delta_in at its start and delta_out at its end: both mixed parts
// move with it, the clip before now ends where the mix starts and the clip after starts where
// it ends. A side without a linked neighbour stays put (there is nothing to hand its part to),
// and the deltas are clamped so that every part keeps at least one position of its source.
void shiftMix(mlt_playlist self, int index, mlt_position in, mlt_position out)
{
    mlt_producer clip = clipAt(self, index);
    mlt_producer parent = mlt_producer_cut_parent(clip);
    mlt_tractor tractor = mixTractorOf(clip);
    mlt_producer head = mlt_tractor_get_track(tractor, 0);
    mlt_producer tail = mlt_tractor_get_track(tractor, 1);
    if (!head || !tail)
        return;
    mlt_producer before = linkedNeighbour(self, parent, "mix_in", index - 1, false);
    mlt_producer after = linkedNeighbour(self, parent, "mix_out", index + 1, false);
    const mlt_position length = mlt_producer_get_playtime(clip);

    mlt_position deltaOut = 0;
    if (after) {
        const mlt_position high = std::min({roomAfter(head), roomAfter(tail),
                                            mlt_producer_get_out(after) - mlt_producer_get_in(after)});
        deltaOut = std::clamp(out - mlt_producer_get_out(clip), -mlt_producer_get_in(after), high);
    }
    mlt_position deltaIn = 0;
    mlt_position lowIn = 0;
    if (before) {
        lowIn = std::max({-mlt_producer_get_in(head), -mlt_producer_get_in(tail),
                          mlt_producer_get_in(before) - mlt_producer_get_out(before)});
        deltaIn = std::clamp(in - mlt_producer_get_in(clip), lowIn, roomAfter(before));
    }
    // The mix keeps one position.
    deltaIn = std::min(deltaIn, length - 1 + deltaOut);
    if (deltaIn < lowIn) {
        deltaIn = lowIn;
        deltaOut = deltaIn - length + 1;
    }
    mlt_producer_set_in_and_out(head, mlt_producer_get_in(head) + deltaIn, mlt_producer_get_out(head) + deltaOut);
    mlt_producer_set_in_and_out(tail, mlt_producer_get_in(tail) + deltaIn, mlt_producer_get_out(tail) + deltaOut);
    if (before)
        mlt_producer_set_in_and_out(before, mlt_producer_get_in(before), mlt_producer_get_out(before) + deltaIn);
    if (after)
        mlt_producer_set_in_and_out(after, mlt_producer_get_in(after) + deltaOut, mlt_producer_get_out(after));
    refitMix(clip, length - deltaIn + deltaOut);
}

// The playtime of the mix clip next to index on one side, 0 when that clip is not a mix.
mlt_position mixPlaytime(mlt_playlist self, int index)
{
    return mlt_playlist_clip_is_mix(self, index) ? mlt_producer_get_playtime(clipAt(self, index)) : 0;
}

// Hands a whole clip over (the entry's cut itself) or takes a part of it as a new cut.
mlt_producer mixPart(mlt_playlist_entry *entry, mlt_position in, mlt_position out, bool whole)
{
    if (whole) {
        mlt_properties_inc_ref(bagOf(entry->producer));
        return entry->producer;
    }
    return mlt_producer_cut(entry->producer, in, out);
}

mlt_tractor makeMixTractor(mlt_playlist self, mlt_producer head, mlt_producer tail)
{
    mlt_tractor tractor = mlt_tractor_new();
    if (tractor) {
        mlt_service_set_profile(mlt_tractor_service(tractor), mlt_service_profile(mlt_playlist_service(self)));
        mlt_tractor_set_track(tractor, head, 0);
        mlt_tractor_set_track(tractor, tail, 1);
        mlt_properties_set_data(mlt_tractor_properties(tractor), "mlt_mix", tractor, 0, nullptr, nullptr);
    }
    mlt_producer_close(head);
    mlt_producer_close(tail);
    return tractor;
}

} // namespace

extern "C" {

mlt_playlist mlt_playlist_init(void)
{
    auto self = static_cast<mlt_playlist>(mlt_zero_alloc(sizeof(struct mlt_playlist_s)));
    if (!self)
        return nullptr;
    mlt_producer producer = &self->parent;
    if (mlt_producer_init(producer, self) != 0) {
        std::free(self);
        return nullptr;
    }
    producer->get_frame = playlistFrame;
    producer->close = closePlaylist;
    self->blank = mlt_producer_new(nullptr);
    self->list = static_cast<mlt_playlist_entry **>(std::calloc(kGrowBy, sizeof(mlt_playlist_entry *)));
    if (!self->blank || !self->list) {
        mlt_producer_close(producer);
        return nullptr;
    }
    self->size = kGrowBy;
    mlt_properties_set(bagOf(self->blank), "mlt_service", "blank");
    mlt_properties_set(bagOf(self->blank), "resource", "blank");

    mlt_properties properties = bagOf(self);
    mlt_properties_set_data(properties, "playlist", self, 0, nullptr, nullptr);
    mlt_properties_set(properties, "resource", "<playlist>");
    mlt_properties_set(properties, "mlt_type", "mlt_producer");
    mlt_properties_set_position(properties, "in", 0);
    mlt_properties_set_position(properties, "out", -1);
    mlt_properties_set_position(properties, "length", 0);
    mlt_properties_set_int(properties, "prev-clip", -1);
    mlt_properties_set_int(properties, "next-clip", -1);
    mlt_events_register(properties, "playlist-next", clipIndexTransmitter);
    return self;
}

mlt_playlist mlt_playlist_new(mlt_profile profile)
{
    mlt_playlist self = mlt_playlist_init();
    if (self) {
        mlt_service_set_profile(mlt_playlist_service(self), profile);
        mlt_service_set_profile(mlt_producer_service(self->blank), profile);
    }
    return self;
}

mlt_producer mlt_playlist_producer(mlt_playlist self)
{
    return self ? &self->parent : nullptr;
}

mlt_service mlt_playlist_service(mlt_playlist self)
{
    return self ? &self->parent.parent : nullptr;
}

mlt_properties mlt_playlist_properties(mlt_playlist self)
{
    return self ? bagOf(self) : nullptr;
}

void mlt_playlist_close(mlt_playlist self)
{
    if (self)
        mlt_producer_close(&self->parent);
}

int mlt_playlist_count(mlt_playlist self)
{
    return self ? self->count : 0;
}

int mlt_playlist_virtual_refresh(mlt_playlist self)
{
    if (!self)
        return 1;
    for (int index = 0; index < self->count; ++index) {
        mlt_playlist_entry *entry = self->list[index];
        if (mlt_producer cut = entry->producer) {
            const mlt_position in = mlt_producer_get_in(cut);
            const mlt_position out = mlt_producer_get_out(cut);
            if (in != entry->frame_in || out != entry->frame_out) {
                const bool empty = out < in;
                entry->frame_in = empty ? 0 : in;
                entry->frame_out = empty ? -1 : out;
                entry->cut_playtime = mlt_producer_get_playtime(cut);
            }
        }
        entry->frame_count = std::max<mlt_position>(periodOf(entry), 0) * entry->repeat;
    }
    const mlt_position total = totalLength(self);
    mlt_properties properties = bagOf(self);
    mlt_events_block(properties, self);
    mlt_properties_set_position(properties, "length", total);
    mlt_events_unblock(properties, self);
    mlt_properties_set_position(properties, "out", total - 1);
    return 0;
}

int mlt_playlist_clear(mlt_playlist self)
{
    if (!self)
        return 1;
    EditScope scope(self);
    releaseAll(self);
    return 0;
}

int mlt_playlist_append(mlt_playlist self, mlt_producer producer)
{
    return mlt_playlist_append_io(self, producer, -1, -1);
}

int mlt_playlist_append_io(mlt_playlist self, mlt_producer producer, mlt_position in, mlt_position out)
{
    if (!self || !producer)
        return 1;
    mlt_producer cut = cutFor(producer, in, out);
    if (!cut)
        return 1;
    EditScope scope(self);
    return insertEntry(self, self->count, cut) ? 0 : 1;
}

int mlt_playlist_blank(mlt_playlist self, mlt_position out)
{
    if (!self || out < 0)
        return 1;
    return mlt_playlist_append_io(self, self->blank, 0, out);
}

int mlt_playlist_blank_time(mlt_playlist self, const char *time)
{
    if (!self || !time)
        return 1;
    // The text is read as a property value would be: a plain count or a clock time.
    mlt_properties reader = mlt_properties_new();
    mlt_properties_set(reader, "time", time);
    const mlt_position length = mlt_properties_get_position(reader, "time");
    mlt_properties_close(reader);
    return length > 0 ? mlt_playlist_blank(self, length - 1) : 1;
}

int mlt_playlist_insert(mlt_playlist self, mlt_producer producer, int index, mlt_position in, mlt_position out)
{
    if (!self || !producer)
        return 1;
    EditScope scope(self);
    if (mlt_playlist_append_io(self, producer, in, out) != 0)
        return 1;
    return mlt_playlist_move(self, self->count - 1, index);
}

int mlt_playlist_insert_blank(mlt_playlist self, int index, mlt_position out)
{
    if (!self || out < 0)
        return 1;
    return mlt_playlist_insert(self, self->blank, index, 0, out);
}

int mlt_playlist_insert_at(mlt_playlist self, mlt_position position, mlt_producer producer, int mode)
{
    if (!self || !producer || position < 0)
        return -1;
    EditScope scope(self);
    const mlt_position total = totalLength(self);
    if (position >= total) {
        if (mode == 1 && position > total)
            mlt_playlist_blank(self, position - total - 1);
        return mlt_playlist_append(self, producer) == 0 ? self->count - 1 : -1;
    }
    Placement placement = placementOf(self, position);
    int index = placement.index;
    if (mlt_playlist_is_blank(self, index)) {
        if (placement.offset > 0 && mlt_playlist_split(self, index, placement.offset - 1) == 0)
            ++index;
        if (mode == 1) {
            // The clip takes the blank space it covers.
            mlt_producer blank = clipAt(self, index);
            const mlt_position covered = mlt_producer_get_playtime(producer);
            if (covered >= mlt_producer_get_playtime(blank))
                mlt_playlist_remove(self, index);
            else
                mlt_producer_set_in_and_out(blank, mlt_producer_get_in(blank) + covered, mlt_producer_get_out(blank));
        }
    } else if (placement.offset > self->list[index]->frame_count / 2) {
        ++index;
    }
    return mlt_playlist_insert(self, producer, index, -1, -1) == 0 ? index : -1;
}

int mlt_playlist_move(mlt_playlist self, int from, int to)
{
    if (!self || self->count == 0)
        return 0;
    from = std::clamp(from, 0, self->count - 1);
    to = std::clamp(to, 0, self->count - 1);
    if (from == to)
        return 0;
    EditScope scope(self);
    mlt_producer producer = &self->parent;
    const Placement head = placementOf(self, mlt_producer_position(producer));
    mlt_playlist_entry *current = entryAt(self, head.index);
    mlt_playlist_entry *moved = self->list[from];
    if (from < to)
        std::memmove(self->list + from, self->list + from + 1, sizeof(mlt_playlist_entry *) * static_cast<size_t>(to - from));
    else
        std::memmove(self->list + to + 1, self->list + to, sizeof(mlt_playlist_entry *) * static_cast<size_t>(from - to));
    self->list[to] = moved;
    if (current) {
        const int index = static_cast<int>(std::find(self->list, self->list + self->count, current) - self->list);
        mlt_producer_seek(producer, mlt_playlist_clip_start(self, index) + head.offset);
    }
    return 0;
}

int mlt_playlist_remove(mlt_playlist self, int index)
{
    mlt_playlist_entry *entry = entryAt(self, index);
    if (!entry)
        return 1;
    EditScope scope(self);
    const Placement head = placementOf(self, mlt_producer_position(&self->parent));
    const mlt_position start = mlt_playlist_clip_start(self, index);
    const mlt_position before = totalLength(self);
    int at = index;
    if (!entry->keep_links && mlt_playlist_clip_is_mix(self, index))
        at = returnMixParts(self, index);
    dropEntry(self, at);
    mlt_playlist_virtual_refresh(self);
    // Clips after the removed one move by the change in length; a mix handed its parts back,
    // so its neighbours grew by what it held.
    keepPlayHead(self, head, index, start, totalLength(self) - before);
    return 0;
}

int mlt_playlist_remove_region(mlt_playlist self, mlt_position position, mlt_position length)
{
    if (!self)
        return -1;
    if (length <= 0 || position < 0 || position >= totalLength(self))
        return mlt_playlist_get_clip_index_at(self, position);
    EditScope scope(self);
    const mlt_position end = std::min(position + length, totalLength(self));
    mlt_playlist_split_at(self, position, 1);
    mlt_playlist_split_at(self, end, 1);
    const int first = placementOf(self, position).index;
    const int last = placementOf(self, end).index;
    for (int index = last - 1; index >= first; --index)
        mlt_playlist_remove(self, index);
    mlt_playlist_consolidate_blanks(self, 1);
    mlt_playlist_virtual_refresh(self);
    return mlt_playlist_get_clip_index_at(self, position);
}

int mlt_playlist_move_region(mlt_playlist, mlt_position, mlt_position, int)
{
    return 0;
}

int mlt_playlist_repeat_clip(mlt_playlist self, int index, int count)
{
    mlt_playlist_entry *entry = entryAt(self, index);
    // A repeat below 1 would leave a clip that occupies no positions yet divides by its count.
    if (!entry || count < 1)
        return 1;
    EditScope scope(self);
    entry->repeat = count;
    return 0;
}

int mlt_playlist_resize_clip(mlt_playlist self, int index, mlt_position in, mlt_position out)
{
    mlt_producer clip = clipAt(self, index);
    if (!clip)
        return 1;
    EditScope scope(self);
    if (mlt_producer_is_mix(mlt_producer_cut_parent(clip)))
        shiftMix(self, index, in, out);
    else
        mlt_producer_set_in_and_out(clip, in, out); // clamps to the cut's length; a blank grows
    return 0;
}

int mlt_playlist_resize_clip_with_mix(mlt_playlist self, int index, mlt_position in, mlt_position out)
{
    mlt_producer clip = clipAt(self, index);
    if (!clip)
        return 1;
    EditScope scope(self);
    mlt_producer parent = mlt_producer_cut_parent(clip);
    mlt_log(self, MLT_LOG_INFO, "try to resize clip to [%lld, %lld]\n", static_cast<long long>(in),
            static_cast<long long>(out));
    out = std::min(out, mlt_producer_get_length(parent) - 1);
    const mlt_position deltaIn = in - mlt_producer_get_in(parent);
    const mlt_position deltaOut = out - mlt_producer_get_out(parent);
    mlt_producer_set_in_and_out(parent, in, out);
    mlt_log(self, MLT_LOG_INFO, "source window now [%lld, %lld]\n", static_cast<long long>(mlt_producer_get_in(parent)),
            static_cast<long long>(mlt_producer_get_out(parent)));
    const mlt_position cutOut = mlt_producer_get_out(clip) + deltaOut;
    mlt_properties_set_position(bagOf(clip), "length", mlt_producer_get_length(parent));
    mlt_producer_set_in_and_out(clip, mlt_producer_get_in(clip) + deltaIn, cutOut);
    mlt_log(self, MLT_LOG_INFO, "clip cut now [%lld, %lld]\n", static_cast<long long>(mlt_producer_get_in(clip)),
            static_cast<long long>(mlt_producer_get_out(clip)));
    if (mlt_playlist_clip_is_mix(self, index + 1)) {
        mlt_producer head = mlt_tractor_get_track(mixTractorOf(clipAt(self, index + 1)), 0);
        // The mixed tail continues right after the clip's last position.
        const mlt_position start = mlt_producer_get_out(clip) + 1;
        mlt_producer_set_in_and_out(head, start, start + mlt_producer_get_playtime(head) - 1);
        mlt_log(self, MLT_LOG_INFO, "next mix starts at %lld\n", static_cast<long long>(start));
    }
    return 0;
}

int mlt_playlist_update_inout_for_speed(mlt_playlist self, int index)
{
    mlt_producer clip = clipAt(self, index);
    if (!clip)
        return 1;
    mlt_properties parentProperties = bagOf(mlt_producer_cut_parent(clip));
    const double speed = mlt_properties_get_double(parentProperties, "speed");
    const double last = mlt_properties_get(parentProperties, "last_speed_for_in_out")
                            ? mlt_properties_get_double(parentProperties, "last_speed_for_in_out")
                            : 1.0;
    if (speed < kSpeedTolerance || std::fabs(speed - last) < kSpeedTolerance)
        return 0;
    EditScope scope(self);
    const mlt_position mixBefore = mixPlaytime(self, index - 1);
    const mlt_position mixAfter = mixPlaytime(self, index + 1);
    const mlt_position in = mlt_producer_get_in(clip) - mixBefore;
    const mlt_position out = mlt_producer_get_out(clip) + mixAfter;
    mlt_log(self, MLT_LOG_INFO, "clip old in = %lld, out = %lld\n", static_cast<long long>(in),
            static_cast<long long>(out));
    const double scale = last / speed;
    mlt_producer parent = mlt_producer_cut_parent(clip);
    mlt_position newIn = std::max<mlt_position>(static_cast<mlt_position>(in * scale), 0);
    mlt_position newOut = newIn + static_cast<mlt_position>((out - in + 1) * scale) - 1;
    newOut = std::min(newOut, mlt_producer_get_out(parent) - mlt_producer_get_in(parent));
    mlt_log(self, MLT_LOG_INFO, "clip new in = %lld, out = %lld\n", static_cast<long long>(newIn),
            static_cast<long long>(newOut));
    mlt_properties_set_double(parentProperties, "last_speed_for_in_out", speed);
    if (mixBefore > 0) {
        mlt_producer tail = mlt_tractor_get_track(mixTractorOf(clipAt(self, index - 1)), 1);
        mlt_producer_set_in_and_out(tail, newIn, newIn + mixBefore - 1);
        newIn += mixBefore;
    }
    if (mixAfter > 0) {
        mlt_producer head = mlt_tractor_get_track(mixTractorOf(clipAt(self, index + 1)), 0);
        mlt_producer_set_in_and_out(head, newOut - mixAfter + 1, newOut);
        newOut -= mixAfter;
    }
    if (newIn < newOut)
        mlt_producer_set_in_and_out(clip, newIn, newOut);
    return 0;
}

int mlt_playlist_split(mlt_playlist self, int index, mlt_position offset)
{
    mlt_playlist_entry *entry = entryAt(self, index);
    // A mix is one crossfade: its parts cannot be told apart into two clips.
    if (!entry || !entry->producer || mlt_producer_is_mix(mlt_producer_cut_parent(entry->producer)))
        return 1;
    const mlt_position period = periodOf(entry);
    if (offset < 0)
        offset += period - 1;
    if (offset < 0 || offset >= period - 1)
        return 1;
    mlt_producer first = entry->producer;
    const mlt_position in = entry->frame_in;
    const mlt_position out = entry->frame_out;
    mlt_producer second = mlt_producer_cut(first, in + offset + 1, out);
    if (!second)
        return 1;
    EditScope scope(self);
    copyMeta(second, first);
    mlt_producer_set_in_and_out(first, in, in + offset);
    // The tail of the clip goes with the second part, and so does the link to a mix after it.
    if (mlt_producer mix = linkedNeighbour(self, first, "mix_out", index + 1, true)) {
        linkData(bagOf(second), "mix_out", mix);
        linkData(bagOf(mix), "mix_in", second);
        clearLink(bagOf(first), "mix_out");
    }
    return insertEntry(self, index + 1, second) ? 0 : 1;
}

mlt_position mlt_playlist_split_at(mlt_playlist self, mlt_position position, int left)
{
    if (!self || position <= 0)
        return 0;
    const mlt_position total = totalLength(self);
    if (position >= total)
        return total;
    const Placement placement = placementOf(self, position);
    if (!left)
        mlt_playlist_split(self, placement.index, placement.offset);
    else if (placement.offset != 0)
        mlt_playlist_split(self, placement.index, placement.offset - 1);
    return position;
}

int mlt_playlist_join(mlt_playlist self, int index, int count)
{
    if (!entryAt(self, index) || count < 0)
        return 1;
    const int last = std::min(index + count, self->count - 1);
    mlt_playlist nested = mlt_playlist_new(mlt_service_profile(mlt_playlist_service(self)));
    if (!nested)
        return 1;
    EditScope scope(self);
    for (int clip = index; clip <= last; ++clip) {
        mlt_playlist_entry *entry = self->list[clip];
        if (!entry->producer)
            continue;
        mlt_playlist_append(nested, entry->producer);
        mlt_playlist_repeat_clip(nested, nested->count - 1, entry->repeat);
        entry->keep_links = 1;
    }
    for (int clip = last; clip >= index; --clip)
        mlt_playlist_remove(self, clip);
    const int result = mlt_playlist_insert(self, &nested->parent, index, -1, -1);
    mlt_playlist_close(nested);
    return result;
}

int mlt_playlist_mix(mlt_playlist self, int index, mlt_position length, mlt_transition transition)
{
    mlt_playlist_entry *first = entryAt(self, index);
    mlt_playlist_entry *second = entryAt(self, index + 1);
    if (!first || !second || !first->producer || !second->producer || length <= 0)
        return 1;
    length = std::min({length, periodOf(first), periodOf(second)});
    if (length <= 0)
        return 1;
    EditScope scope(self);
    const bool firstWhole = periodOf(first) == length;
    const bool secondWhole = periodOf(second) == length;
    mlt_producer head = mixPart(first, first->frame_out - length + 1, first->frame_out, firstWhole);
    mlt_producer tail = mixPart(second, second->frame_in, second->frame_in + length - 1, secondWhole);
    mlt_tractor tractor = makeMixTractor(self, head, tail);
    if (!tractor)
        return 1;
    if (transition) {
        mlt_field_plant_transition(mlt_tractor_field(tractor), transition, 0, 1);
        mlt_transition_set_in_and_out(transition, 0, length - 1);
    }
    mlt_producer mix = mlt_producer_cut(mlt_tractor_producer(tractor), 0, length - 1);
    mlt_tractor_close(tractor); // the mix clip's cut holds it now
    if (!mix || !insertEntry(self, index + 1, mix))
        return 1;

    mlt_properties mixProperties = mlt_tractor_properties(tractor);
    mlt_producer firstCut = first->producer;
    mlt_producer secondCut = second->producer;
    // Trim the neighbours behind the mix clip first, so the indexes before it stay valid.
    if (secondWhole) {
        second->keep_links = 1;
        mlt_playlist_remove(self, index + 2);
    } else {
        mlt_producer_set_in_and_out(secondCut, second->frame_in + length, second->frame_out);
        linkData(bagOf(secondCut), "mix_in", tractor);
        linkData(mixProperties, "mix_out", secondCut);
    }
    if (firstWhole) {
        first->keep_links = 1;
        mlt_playlist_remove(self, index);
    } else {
        mlt_producer_set_in_and_out(firstCut, first->frame_in, first->frame_out - length);
        linkData(bagOf(firstCut), "mix_out", tractor);
        linkData(mixProperties, "mix_in", firstCut);
    }
    return 0;
}

int mlt_playlist_mix_add(mlt_playlist self, int index, mlt_transition transition)
{
    if (!transition || !mlt_playlist_clip_is_mix(self, index))
        return 1;
    mlt_tractor tractor = mixTractorOf(clipAt(self, index));
    const int error = mlt_field_plant_transition(mlt_tractor_field(tractor), transition, 0, 1);
    if (error == 0)
        mlt_transition_set_in_and_out(transition, 0, mlt_producer_get_playtime(mlt_tractor_producer(tractor)) - 1);
    return error;
}

mlt_transition mlt_playlist_get_mixed_transition(mlt_playlist self, int index)
{
    if (!mlt_playlist_clip_is_mix(self, index))
        return nullptr;
    mlt_service top = mlt_field_get_service(mlt_tractor_field(mixTractorOf(clipAt(self, index))));
    return mlt_service_identify(top) == mlt_service_transition_type ? reinterpret_cast<mlt_transition>(top) : nullptr;
}

int mlt_playlist_clip_is_mix(mlt_playlist self, int index)
{
    mlt_producer clip = clipAt(self, index);
    return clip && mlt_producer_is_mix(mlt_producer_cut_parent(clip)) ? 1 : 0;
}

int mlt_playlist_clip_is_part_clip_mix(mlt_playlist self, int index)
{
    if (!mlt_playlist_clip_is_mix(self, index))
        return 0;
    mlt_producer parent = mlt_producer_cut_parent(clipAt(self, index));
    return linkOf(parent, "mix_in") && linkOf(parent, "mix_out") ? 1 : 0;
}

void mlt_playlist_consolidate_blanks(mlt_playlist self, int keep_trailing)
{
    if (!self)
        return;
    EditScope scope(self);
    for (int index = 1; index < self->count;) {
        if (!mlt_playlist_is_blank(self, index - 1) || !mlt_playlist_is_blank(self, index)) {
            ++index;
            continue;
        }
        mlt_producer blank = clipAt(self, index - 1);
        const mlt_position grow = self->list[index]->frame_count;
        if (blank)
            mlt_producer_set_in_and_out(blank, mlt_producer_get_in(blank), mlt_producer_get_out(blank) + grow);
        mlt_playlist_remove(self, index);
    }
    if (!keep_trailing && self->count > 0 && mlt_playlist_is_blank(self, self->count - 1))
        mlt_playlist_remove(self, self->count - 1);
}

int mlt_playlist_is_blank(mlt_playlist self, int index)
{
    return mlt_producer_is_blank(clipAt(self, index));
}

int mlt_playlist_is_blank_at(mlt_playlist self, mlt_position position)
{
    return mlt_playlist_is_blank(self, mlt_playlist_get_clip_index_at(self, position));
}

mlt_producer mlt_playlist_replace_with_blank(mlt_playlist self, int index)
{
    mlt_playlist_entry *entry = entryAt(self, index);
    if (!entry || mlt_playlist_is_blank(self, index))
        return nullptr;
    mlt_producer cut = entry->producer;
    const mlt_position length = entry->frame_count;
    mlt_properties_inc_ref(bagOf(cut));
    EditScope scope(self);
    mlt_playlist_remove(self, index);
    mlt_playlist_insert_blank(self, index, length - 1);
    return cut;
}

void mlt_playlist_pad_blanks(mlt_playlist self, mlt_position position, mlt_position length, int find)
{
    if (!self || length == 0)
        return;
    EditScope scope(self);
    const int index = mlt_playlist_get_clip_index_at(self, position);
    if (index < self->count && mlt_playlist_is_blank(self, index)) {
        mlt_producer blank = clipAt(self, index);
        if (mlt_producer_get_playtime(blank) + length <= 0)
            mlt_playlist_remove(self, index);
        else
            mlt_producer_set_in_and_out(blank, mlt_producer_get_in(blank), mlt_producer_get_out(blank) + length);
    } else if (find && length > 0) {
        mlt_playlist_insert_blank(self, index, length - 1);
    }
}

mlt_position mlt_playlist_blanks_from(mlt_playlist self, int index, int limit)
{
    mlt_position count = 0;
    int passed = 0;
    for (int clip = std::max(index, 0); self && clip < self->count; ++clip) {
        if (mlt_playlist_is_blank(self, clip)) {
            count += self->list[clip]->frame_count;
        } else if (limit != 0 && ++passed > limit) {
            break;
        }
    }
    return count;
}

int mlt_playlist_current_clip(mlt_playlist self)
{
    return self ? placementOf(self, mlt_producer_frame(&self->parent)).index : 0;
}

mlt_producer mlt_playlist_current(mlt_playlist self)
{
    if (!self)
        return nullptr;
    mlt_producer clip = clipAt(self, mlt_playlist_current_clip(self));
    return clip ? clip : self->blank;
}

mlt_position mlt_playlist_clip(mlt_playlist self, mlt_whence whence, int index)
{
    if (!self)
        return 0;
    int clip = 0;
    switch (whence) {
    case mlt_whence_relative_start:
        clip = index;
        break;
    case mlt_whence_relative_current:
        clip = mlt_playlist_current_clip(self) + index;
        break;
    case mlt_whence_relative_end:
        clip = self->count - index;
        break;
    default:
        return 0;
    }
    return mlt_playlist_clip_start(self, std::clamp(clip, 0, self->count));
}

mlt_producer mlt_playlist_get_clip(mlt_playlist self, int index)
{
    return clipAt(self, index);
}

mlt_producer mlt_playlist_get_clip_at(mlt_playlist self, mlt_position position)
{
    return clipAt(self, mlt_playlist_get_clip_index_at(self, position));
}

int mlt_playlist_get_clip_index_at(mlt_playlist self, mlt_position position)
{
    return self ? placementOf(self, position).index : 0;
}

int mlt_playlist_get_clip_info(mlt_playlist self, mlt_playlist_clip_info *info, int index)
{
    if (!info)
        return 1;
    std::memset(info, 0, sizeof(*info));
    mlt_playlist_entry *entry = entryAt(self, index);
    if (!entry || !entry->producer)
        return 1;
    mlt_producer parent = mlt_producer_cut_parent(entry->producer);
    info->clip = index;
    info->producer = parent;
    info->cut = entry->producer;
    info->start = mlt_playlist_clip_start(self, index);
    info->resource = mlt_properties_get(bagOf(parent), "resource");
    info->frame_in = entry->frame_in;
    info->frame_out = entry->frame_out;
    info->frame_count = entry->frame_count;
    info->length = mlt_producer_get_length(parent);
    info->fps = mlt_producer_get_fps(parent);
    info->repeat = entry->repeat;
    return 0;
}

mlt_position mlt_playlist_clip_start(mlt_playlist self, int index)
{
    if (!self || index < 0)
        return 0;
    mlt_position start = 0;
    for (int clip = 0; clip < std::min(index, self->count); ++clip)
        start += self->list[clip]->frame_count;
    return start;
}

mlt_position mlt_playlist_clip_length(mlt_playlist self, int index)
{
    mlt_playlist_entry *entry = entryAt(self, index);
    return entry ? entry->frame_count : 0;
}

} // extern "C"
