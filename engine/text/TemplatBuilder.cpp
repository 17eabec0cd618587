// TemplatBuilder.cpp -- template instantiation.
#include "TemplatBuilder.h"

#include "TemplatClipSettings.h"
#include "TemplatTree.h"
#include "mlt_templat.h"

#include "mlt_directory.h"
#include "mlt_drama.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_properties.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStillImage = 0x1;
constexpr int kImageSequence = 0x2;
constexpr int kText = 0x1000000;
// Marks the filters that a template build attached to tracks and sub-tractors, so that a
// rebuild can take them off again.
constexpr const char *kTemplateFilterMark = "_templat_filter";
// Longest name of the first picture of an image sequence.
constexpr size_t kSequenceNameSize = 1023;

void closeBag(void *bag)
{
    mlt_properties_close(static_cast<mlt_properties>(bag));
}

void closeDirectory(void *directory)
{
    mlt_directory_close(static_cast<mlt_directory>(directory));
}

void closeFilter(void *filter)
{
    mlt_filter_close(static_cast<mlt_filter>(filter));
}

mlt_profile profileOf(mlt_drama drama)
{
    return mlt_service_profile(mlt_drama_service(drama));
}

mlt_properties dramaBag(mlt_drama drama)
{
    return mlt_drama_properties(drama);
}

// Whether a numbered-file pattern holds exactly one integer conversion (flags, width and
// precision allowed) and nothing else that would read an argument: the pattern comes from a
// template file and is used as a format.
bool isSequencePattern(const std::string &pattern)
{
    int conversions = 0;
    for (size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != '%')
            continue;
        if (++at < pattern.size() && pattern[at] == '%')
            continue;
        at = pattern.find_first_not_of("-+ #0", at);
        at = pattern.find_first_not_of("0123456789", at);
        if (at < pattern.size() && pattern[at] == '.')
            at = pattern.find_first_not_of("0123456789", at + 1);
        if (at >= pattern.size() || !std::strchr("diu", pattern[at]))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// The start number of an image sequence from its query: "begin=N" or "begin:N", else 0.
int sequenceStart(const std::string &query)
{
    for (const char *key : {"begin=", "begin:"}) {
        const size_t at = query.find(key);
        if (at != std::string::npos)
            return std::atoi(query.c_str() + at + std::strlen(key));
    }
    return 0;
}

} // namespace

bool TemplatBuilder::isVersion(const char *version, char major)
{
    return version && version[0] == major && version[1] == '.' && (version[2] == '0' || version[2] == '1') &&
           version[3] == '\0';
}

int TemplatBuilder::checkoutProducer(mlt_producer producer, mlt_profile profile)
{
    if (!producer)
        return 2;
    const mlt_position length = mlt_producer_get_length(producer);
    const mlt_position in = mlt_producer_get_in(producer);
    const mlt_position out = mlt_producer_get_out(producer);
    const mlt_position frame = profile ? mlt_profile_position_for_frame(profile, 1) : 1;
    return in < length && out < length && out - in + 1 >= frame ? 0 : 2;
}

mlt_position TemplatBuilder::mainPlaytimeWithoutTail(mlt_drama drama)
{
    mlt_position playtime = mlt_drama_track_playtime(drama, mlt_drama_tractor_video, 0);
    const int clips = mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0);
    for (int clip = 0; clip < clips; ++clip) {
        mlt_producer producer = mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 0, clip);
        if (mlt_properties_get_int(mlt_producer_properties(producer), "curtain_type") == mlt_curtain_ending)
            return playtime - mlt_producer_get_playtime(producer);
    }
    return playtime;
}

void TemplatBuilder::setAudioFadeout(mlt_drama drama, mlt_drama_tractor_type type, int track, int fadeOut)
{
    mlt_properties bag = dramaBag(drama);
    auto filter = static_cast<mlt_filter>(mlt_properties_get_data(bag, "audio_fadeinout_filter", nullptr));
    if (!filter) {
        filter = mlt_factory_filter(profileOf(drama), "audiofadeinout", nullptr);
        if (!filter)
            return;
        mlt_drama_track_attach_filter(drama, type, track, filter);
        mlt_properties_set_data(bag, "audio_fadeinout_filter", filter, 0, closeFilter, nullptr);
    }
    mlt_filter_set_in_and_out(filter, 0, mainPlaytimeWithoutTail(drama) - 1);
    mlt_properties_set_int(mlt_filter_properties(filter), "fade_out", fadeOut > 0 ? 1 : 0);
}

int TemplatBuilder::fragmentIndex(mlt_properties fragments, int clips, int clip, bool loop)
{
    const int count = TemplatTree::count(fragments);
    if (!loop || clip < count - 1)
        return clip;
    const bool head = TemplatTree::curtainType(TemplatTree::elementAt(fragments, 0)) == mlt_curtain_opening;
    const bool tail = TemplatTree::curtainType(TemplatTree::elementAt(fragments, count - 1)) == mlt_curtain_ending;
    const std::vector<int> loopable = TemplatTree::loopable(fragments, head ? 1 : 0, count - (tail ? 1 : 0));
    if (tail && clip >= clips - 1)
        return count - 1;
    if (!tail && clip == count - 1)
        return count - 1;
    // With nothing to repeat the clips keep the last fragment before the closing curtain.
    if (loopable.empty())
        return std::max(count - 1 - (tail ? 1 : 0), 0);
    const int first = tail ? count - 1 : count;
    return loopable[static_cast<size_t>(clip - first) % loopable.size()];
}

bool TemplatBuilder::placeMainClip(mlt_properties fragment, mlt_drama drama, mlt_producer producer)
{
    mlt_profile profile = profileOf(drama);
    if (TemplatClipSettings::setProducer(fragment, producer, profile, mlt_drama_tractor_video) != 0 ||
        TemplatClipSettings::attachFilters(fragment, producer, profile) != 0)
        return false;
    if (mlt_drama_track_append_producer(drama, producer, mlt_drama_tractor_video, 0,
                                        mlt_properties_get_position(fragment, "blankin"),
                                        mlt_properties_get_position(fragment, "blankout")) < 0)
        return false;
    const int repeat = mlt_properties_get_int(fragment, "repeat");
    const int clip = mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0) - 1;
    return repeat < 2 || mlt_drama_track_repeat_producer(drama, mlt_drama_tractor_video, 0, clip, repeat) >= 0;
}

int TemplatBuilder::appendTrackWithProducers(mlt_properties track, mlt_drama drama, mlt_producer *producers,
                                             int count)
{
    if (!track)
        return 6;
    mlt_properties fragments = TemplatTree::child(track, "fragments");
    if (fragments) {
        const int templated = TemplatTree::count(fragments);
        const bool loop = mlt_properties_get_int(dramaBag(drama), "no_count_limit") != 0;
        int used = templated;
        if (templated > count) {
            mlt_properties_set_int(dramaBag(drama), "b_lost_producer", 1);
            used = count;
        } else if (loop && templated < count) {
            used = count;
        }
        bool failed = false;
        for (int clip = 0; clip < used && producers[clip]; ++clip) {
            mlt_properties fragment = TemplatTree::elementAt(fragments, fragmentIndex(fragments, count, clip, loop));
            if (!placeMainClip(fragment, drama, producers[clip])) {
                failed = true;
                break;
            }
        }
        const int lost = mlt_properties_get_int(dramaBag(drama), "b_lost_producer") ? 1 : 0;
        for (int clip = 0; !failed && clip < used - lost; ++clip) {
            mlt_properties fragment = TemplatTree::elementAt(fragments, fragmentIndex(fragments, count, clip, loop));
            if (TemplatClipSettings::plantTransition(fragment, drama, clip) != 0)
                break;
        }
    }
    attachTrackFilters(track, drama, mlt_drama_tractor_video, 0);
    return 0;
}

std::string TemplatBuilder::resolveSequence(mlt_directory directory, const std::string &name)
{
    const size_t query = name.rfind('?');
    if (name.find('%') == std::string::npos || query == std::string::npos)
        return TemplatTree::fullname(directory, name.c_str());
    const std::string pattern = name.substr(0, query);
    if (!isSequencePattern(pattern))
        return {};
    char first[kSequenceNameSize];
    const int written = std::snprintf(first, sizeof(first), pattern.c_str(), sequenceStart(name.substr(query + 1)));
    if (written < 0 || static_cast<size_t>(written) >= sizeof(first))
        return {};
    const std::string full = TemplatTree::fullname(directory, first);
    const size_t firstLength = std::strlen(first);
    if (full.size() < firstLength || full.compare(full.size() - firstLength, firstLength, first) != 0)
        return full;
    // The producer reads the whole sequence: keep the folder where the first picture was found
    // and the pattern with its query as the template wrote them.
    return full.substr(0, full.size() - firstLength) + name;
}

std::string TemplatBuilder::resolveMedia(mlt_properties fragment, mlt_drama drama, const std::string &name)
{
    auto directory =
        static_cast<mlt_directory>(mlt_properties_get_data(dramaBag(drama), "search_directory", nullptr));
    const int type = mlt_properties_get_int(fragment, "type");
    if (name.find(".json") != std::string::npos)
        return name;
    if (!(type & kStillImage))
        return (type & kText) ? name : TemplatTree::fullname(directory, name.c_str());
    if (type & kImageSequence)
        return resolveSequence(directory, name);
    return TemplatTree::fullname(directory, name.c_str());
}

mlt_producer TemplatBuilder::openMedia(mlt_properties fragment, mlt_drama drama)
{
    const char *input = mlt_properties_get(fragment, "input");
    const char *name = input ? input : mlt_properties_get(fragment, "path");
    const std::string resolved = resolveMedia(fragment, drama, name);
    if (resolved.empty())
        return nullptr;
    return mlt_factory_producer(profileOf(drama), "loader", resolved.c_str());
}

void TemplatBuilder::markMask(mlt_drama drama, int index)
{
    mlt_properties_set_int(mlt_producer_properties(mlt_drama_track_producer(drama, mlt_drama_tractor_video, index)),
                           "useForMask", 1);
    const int clips = mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, index);
    for (int clip = 0; clip < clips; ++clip)
        mlt_properties_set_int(
            mlt_producer_properties(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, index, clip)),
            "useForMask", 1);
}

int TemplatBuilder::appendTrackWithPaths(mlt_properties track, mlt_drama drama, mlt_drama_tractor_type type,
                                         int index)
{
    if (!track)
        return 6;
    mlt_properties fragments = TemplatTree::child(track, "fragments");
    const int count = TemplatTree::count(fragments);
    if (count == 0)
        return attachTrackFilters(track, drama, type, index);
    mlt_properties bag = dramaBag(drama);
    mlt_profile profile = profileOf(drama);
    const bool lost = mlt_properties_get_int(bag, "b_lost_producer") != 0;
    const bool loop = mlt_properties_get_int(bag, "no_count_limit") != 0;
    const std::vector<int> loopable = TemplatTree::loopable(fragments, 0, count);
    const mlt_position main = mainPlaytimeWithoutTail(drama);
    mlt_position pass = 0;
    mlt_position playtime = 0;
    bool cut = false;
    for (int clip = 0;;) {
        const int fragmentAt =
            clip < count ? clip : (loopable.empty() ? -1 : loopable[static_cast<size_t>(clip - count) % loopable.size()]);
        mlt_properties fragment = TemplatTree::elementAt(fragments, fragmentAt);
        if (!fragment || (!mlt_properties_get(fragment, "input") && !mlt_properties_get(fragment, "path")))
            break;
        // Looped passes start one pass later each; overlays follow the music's passes.
        const mlt_position shift = type == mlt_drama_tractor_overlay
                                       ? mlt_properties_get_position(bag, "frame_in_loop_overlay")
                                       : pass;
        if (loop && clip >= count && shift <= 0)
            break;
        mlt_producer producer = openMedia(fragment, drama);
        if (TemplatClipSettings::setProducer(fragment, producer, profile, type) != 0) {
            mlt_producer_close(producer);
            return attachTrackFilters(track, drama, type, index);
        }
        const mlt_position in = mlt_properties_get_position(fragment, "in");
        const mlt_position out = mlt_properties_get_position(fragment, "out");
        if (out > 0 && in < out)
            mlt_producer_set_in_and_out(producer, in, out);
        const mlt_position pin = mlt_producer_get_in(producer);
        const mlt_position pout = mlt_producer_get_out(producer);
        mlt_position position = mlt_properties_get_position(fragment, "framein");
        if (loop && clip >= count)
            position += (clip / count) * shift;
        const int repeat = mlt_properties_get_int(fragment, "repeat");
        if (TemplatClipSettings::attachFilters(fragment, producer, profile) != 0 ||
            mlt_drama_track_insert_producer_at_position(drama, producer, type, index, position) < 0 ||
            (repeat >= 2 && mlt_drama_track_repeat_producer(drama, type, index, clip, repeat) < 0)) {
            mlt_producer_close(producer);
            return attachTrackFilters(track, drama, type, index);
        }
        playtime = mlt_drama_track_playtime(drama, type, index);
        if (!loop && repeat >= 2 && playtime > main) {
            mlt_producer_set_in_and_out(mlt_drama_track_producer(drama, type, index), 0, main - 1);
            mlt_producer_close(producer);
            break;
        }
        ++clip;
        if ((loop || lost) && playtime >= main) {
            const mlt_position newOut = pout - (playtime - main);
            if (newOut < pin) {
                mlt_drama_track_remove_producer_at_position(drama, type, index, position);
            } else if (newOut < pout) {
                mlt_producer_set_in_and_out(producer, pin, newOut);
                const char *input = mlt_properties_get(fragment, "input");
                const char *name = input ? input : mlt_properties_get(fragment, "path");
                if (std::strstr(name, ".text"))
                    mlt_properties_set_position(mlt_producer_properties(producer), "orginal_text_length",
                                                mlt_properties_get_position(fragment, "length"));
                cut = true;
            }
            mlt_producer_close(producer);
            break;
        }
        mlt_producer_close(producer);
        if (!loop && clip >= count)
            break;
        if (clip == count)
            pass = playtime;
    }
    if (type == mlt_drama_tractor_audio && index == 0)
        mlt_properties_set_position(bag, "frame_in_loop_overlay", pass ? pass : playtime);
    if (type == mlt_drama_tractor_audio && cut)
        setAudioFadeout(drama, mlt_drama_tractor_audio, 0, 1);
    if (type == mlt_drama_tractor_video)
        markMask(drama, index);
    return attachTrackFilters(track, drama, type, index);
}

int TemplatBuilder::appendTractorNonVideo(mlt_properties tractor, mlt_drama drama, mlt_drama_tractor_type type)
{
    if (!tractor)
        return 6;
    mlt_properties tracks = TemplatTree::child(tractor, "tractor");
    for (int index = 0; mlt_properties track = TemplatTree::elementAt(tracks, index); ++index)
        if (const int result = appendTrackWithPaths(track, drama, type, index))
            return result;
    return attachTractorFilters(tractor, drama, type);
}

int TemplatBuilder::attachTrackFilters(mlt_properties track, mlt_drama drama, mlt_drama_tractor_type type,
                                       int index)
{
    if (!track)
        return 6;
    mlt_position in = 0, out = 0;
    if (type == mlt_drama_tractor_video && index == 0)
        TemplatClipSettings::mainRangeWithoutCurtain(drama, &in, &out);
    mlt_properties filters = TemplatTree::child(track, "filters");
    for (int at = 0; mlt_properties element = TemplatTree::elementAt(filters, at); ++at) {
        if (mlt_filter filter = TemplatClipSettings::createFilter(element, profileOf(drama), in, out)) {
            mlt_properties_set_int(mlt_filter_properties(filter), kTemplateFilterMark, 1);
            mlt_drama_track_attach_filter(drama, type, index, filter);
            mlt_filter_close(filter);
        }
    }
    return 0;
}

int TemplatBuilder::attachTractorFilters(mlt_properties tractor, mlt_drama drama, mlt_drama_tractor_type type)
{
    if (!tractor)
        return 6;
    mlt_properties filters = TemplatTree::child(tractor, "filters");
    for (int at = 0; mlt_properties element = TemplatTree::elementAt(filters, at); ++at) {
        if (mlt_filter filter = TemplatClipSettings::createFilter(element, profileOf(drama), 0, 0)) {
            mlt_properties_set_int(mlt_filter_properties(filter), kTemplateFilterMark, 1);
            mlt_drama_tractor_attach_filter(drama, type, filter);
            mlt_filter_close(filter);
        }
    }
    return 0;
}

bool TemplatBuilder::isTemplateFilter(mlt_filter filter)
{
    return mlt_properties_get_int(mlt_filter_properties(filter), kTemplateFilterMark) != 0;
}

int TemplatBuilder::plantMaskBlending(mlt_properties trackTransition, mlt_drama drama)
{
    if (!trackTransition)
        return 6;
    mlt_properties element = TemplatTree::elementAt(TemplatTree::child(trackTransition, "transitions"), 0);
    if (!element)
        return 0;
    const char *id = mlt_properties_get(element, "id");
    const char *blend = !id ? nullptr
                        : std::strcmp(id, "lumo.blit") == 0      ? "normal"
                        : std::strcmp(id, "lumo.screening") == 0 ? "screen"
                                                                 : nullptr;
    const int clips = mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 1);
    for (int clip = 0; clip < clips; ++clip) {
        mlt_properties properties =
            mlt_producer_properties(mlt_drama_track_producer_at_clip(drama, mlt_drama_tractor_video, 1, clip));
        if (blend)
            mlt_properties_set(properties, "blend_mode", blend);
        TemplatClipSettings::setPara(element, properties, id);
    }
    return 0;
}

int TemplatBuilder::buildVersion2(mlt_properties templateDrama, mlt_drama drama, mlt_producer *producers, int count)
{
    int result = appendTrackWithProducers(TemplatTree::child(templateDrama, "video"), drama, producers, count);
    for (const TemplatPlacement &placement : kVersion2Tracks) {
        mlt_properties track = TemplatTree::child(templateDrama, placement.key);
        if (result == 0 && track)
            result = appendTrackWithPaths(track, drama, placement.type, placement.index);
    }
    if (mlt_properties trackTransition = TemplatTree::child(templateDrama, "track_transition"); result == 0 && trackTransition)
        result = plantMaskBlending(trackTransition, drama);
    if (result == 0)
        mlt_drama_sync_watermark_playtime(drama);
    return result;
}

int TemplatBuilder::buildVersion3(mlt_properties templateDrama, mlt_drama drama, mlt_producer *producers, int count)
{
    if (mlt_properties video = TemplatTree::child(templateDrama, "video")) {
        mlt_properties tracks = TemplatTree::child(video, "tractor");
        if (mlt_properties main = TemplatTree::elementAt(tracks, 0)) {
            if (const int result = appendTrackWithProducers(main, drama, producers, count))
                return result;
            for (int index = 1; mlt_properties track = TemplatTree::elementAt(tracks, index); ++index)
                if (const int result = appendTrackWithPaths(track, drama, mlt_drama_tractor_video, index))
                    return result;
        }
        if (const int result = attachTractorFilters(video, drama, mlt_drama_tractor_video))
            return result;
    }
    for (auto [key, type] : {std::pair{"audio", mlt_drama_tractor_audio}, std::pair{"overlay", mlt_drama_tractor_overlay}})
        if (mlt_properties tractor = TemplatTree::child(templateDrama, key))
            if (const int result = appendTractorNonVideo(tractor, drama, type))
                return result;
    mlt_drama_sync_watermark_playtime(drama);
    return 0;
}

namespace {

// The drama's own references to the template and the folders its media are found in.
bool adoptTemplate(mlt_drama drama, mlt_properties tree)
{
    mlt_properties bag = mlt_drama_properties(drama);
    mlt_properties_inc_ref(tree);
    mlt_properties_set_data(bag, "json_properties", tree, 0, closeBag, nullptr);
    auto directory = static_cast<mlt_directory>(mlt_properties_get_data(tree, "search_directory", nullptr));
    mlt_directory copy = directory ? mlt_directory_copy(directory) : nullptr;
    if (!copy)
        return false;
    mlt_properties_set_data(bag, "search_directory", copy, 0, closeDirectory, nullptr);
    return true;
}

} // namespace

extern "C" mlt_drama templat_create(mlt_properties tree, mlt_profile profile, mlt_producer *producers, int count)
{
    if (!tree || count <= 0 || !producers)
        return nullptr;
    for (int clip = 0; clip < count; ++clip)
        if (producers[clip] && TemplatBuilder::checkoutProducer(producers[clip], profile) != 0)
            return nullptr;
    mlt_drama drama = mlt_drama_new(profile);
    if (!drama)
        return nullptr;
    int result = adoptTemplate(drama, tree) ? 0 : 2;
    mlt_properties bag = mlt_drama_properties(drama);
    const int noCount = mlt_properties_get_int(tree, "no_count_limit") ? 1 : 0;
    const int noLength = mlt_properties_get_int(tree, "no_length_limit") ? 1 : 0;
    mlt_properties_set_int(bag, "no_count_limit", noCount);
    mlt_properties_set_int(bag, "no_length_limit", noLength);
    for (int clip = 0; result == 0 && clip < count; ++clip) {
        mlt_properties properties = mlt_producer_properties(producers[clip]);
        mlt_properties_set_int(properties, "no_count_limit", noCount);
        mlt_properties_set_int(properties, "no_length_limit", noLength);
    }
    mlt_properties header = TemplatTree::child(tree, "templat");
    const char *version = header ? mlt_properties_get(header, "version") : nullptr;
    mlt_properties templateDrama = TemplatTree::child(header, "drama");
    if (result == 0 && version && templateDrama) {
        mlt_properties_set(bag, "version", version);
        if (TemplatBuilder::isVersion(version, '2'))
            result = TemplatBuilder::buildVersion2(templateDrama, drama, producers, count);
        else if (TemplatBuilder::isVersion(version, '3'))
            result = TemplatBuilder::buildVersion3(templateDrama, drama, producers, count);
        else
            result = 5;
    } else {
        result = result ? result : 2;
    }
    if (result != 0) {
        mlt_drama_close(drama);
        return nullptr;
    }
    return drama;
}
