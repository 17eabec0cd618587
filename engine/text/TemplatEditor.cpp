// TemplatEditor.cpp -- template editing of a built drama.
#include "TemplatEditor.h"

#include "TemplatBuilder.h"
#include "TemplatClipSettings.h"
#include "TemplatTree.h"
#include "mlt_templat.h"

#include "mlt_drama.h"
#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <cstring>

namespace {

constexpr int kText = 0x1000000;

mlt_properties templateOf(mlt_drama drama)
{
    return TemplatTree::child(mlt_drama_properties(drama), "json_properties");
}

mlt_properties templateDrama(mlt_properties tree)
{
    return TemplatTree::child(TemplatTree::child(tree, "templat"), "drama");
}

// Detaches the filters of a service that a template build attached.
void detachTemplateFilters(mlt_service service)
{
    for (int index = mlt_service_filter_count(service) - 1; index >= 0; --index) {
        mlt_filter filter = mlt_service_filter(service, index);
        if (TemplatBuilder::isTemplateFilter(filter))
            mlt_service_detach(service, filter);
    }
}

} // namespace

void TemplatEditor::clearTrack(mlt_drama drama, mlt_drama_tractor_type type, int index)
{
    mlt_drama_track_clear(drama, type, index);
    detachTemplateFilters(mlt_producer_service(mlt_drama_track_producer(drama, type, index)));
}

void TemplatEditor::clearTractor(mlt_drama drama, mlt_drama_tractor_type type)
{
    const int tracks = mlt_drama_tractor_track_count(drama, type);
    for (int index = 0; index < tracks; ++index)
        clearTrack(drama, type, index);
    detachTemplateFilters(mlt_producer_service(mlt_drama_tractor_producer(drama, type)));
}

int TemplatEditor::start(mlt_drama drama, mlt_producer clip, int index, mlt_properties *tree)
{
    if (!drama || !clip || index < 0)
        return 6;
    if (const int result = TemplatBuilder::checkoutProducer(clip, mlt_service_profile(mlt_drama_service(drama))))
        return result;
    *tree = templateOf(drama);
    if (!*tree || !TemplatTree::child(*tree, "templat"))
        return 6;
    mlt_properties properties = mlt_producer_properties(clip);
    mlt_properties_set_int(properties, "no_count_limit", mlt_properties_get_int(*tree, "no_count_limit") ? 1 : 0);
    mlt_properties_set_int(properties, "no_length_limit", mlt_properties_get_int(*tree, "no_length_limit") ? 1 : 0);
    return mlt_properties_get(mlt_drama_properties(drama), "version") ? 0 : 5;
}

void TemplatEditor::updateMainFilters(mlt_properties track, mlt_drama drama)
{
    mlt_position in = 0, out = 0;
    TemplatClipSettings::mainRangeWithoutCurtain(drama, &in, &out);
    mlt_properties elements = TemplatTree::child(track, "filters");
    const int attached = mlt_drama_track_filter_count(drama, mlt_drama_tractor_video, 0);
    for (int at = 0; mlt_properties element = TemplatTree::elementAt(elements, at); ++at) {
        const char *id = mlt_properties_get(element, "id");
        for (int index = 0; id && index < attached; ++index) {
            mlt_filter filter = mlt_drama_track_filter(drama, mlt_drama_tractor_video, 0, index);
            mlt_properties properties = mlt_filter_properties(filter);
            const char *service = mlt_properties_get(properties, "mlt_service");
            if (!service || std::strcmp(service, id) != 0 ||
                mlt_properties_get_int(properties, "index") != mlt_properties_get_int(element, "index"))
                continue;
            mlt_position first = in, last = out;
            TemplatClipSettings::narrowRange(element, &first, &last);
            mlt_filter_set_in_and_out(filter, first, last);
            break;
        }
    }
}

int TemplatEditor::replaceOnMainTrack(mlt_properties track, mlt_drama drama, mlt_producer clip, int index)
{
    mlt_properties fragments = TemplatTree::child(track, "fragments");
    if (!fragments || index >= TemplatTree::count(fragments))
        return 2;
    mlt_properties fragment = TemplatTree::elementAt(fragments, index);
    mlt_profile profile = mlt_service_profile(mlt_drama_service(drama));
    if (const int result = TemplatClipSettings::setProducer(fragment, clip, profile, mlt_drama_tractor_video))
        return result;
    if (const int result = TemplatClipSettings::attachFilters(fragment, clip, profile))
        return result;
    const int result = mlt_drama_track_replace_producer(drama, clip, mlt_drama_tractor_video, 0, index);
    if (result >= 0)
        updateMainFilters(track, drama);
    return result;
}

int TemplatEditor::replace(mlt_drama drama, mlt_producer clip, int index)
{
    mlt_properties tree = nullptr;
    if (const int code = start(drama, clip, index, &tree))
        return code;
    const char *version = mlt_properties_get(mlt_drama_properties(drama), "version");
    mlt_properties video = TemplatTree::child(templateDrama(tree), "video");
    int result;
    if (TemplatBuilder::isVersion(version, '2')) {
        result = video ? replaceOnMainTrack(video, drama, clip, index) : 2;
    } else if (TemplatBuilder::isVersion(version, '3')) {
        mlt_properties main = TemplatTree::elementAt(TemplatTree::child(video, "tractor"), 0);
        result = main ? replaceOnMainTrack(main, drama, clip, index) : 2;
    } else {
        return 5;
    }
    if (mlt_properties_get_int(tree, "no_count_limit") || mlt_properties_get_int(tree, "no_length_limit"))
        sync(drama, tree);
    mlt_drama_sync_watermark_playtime(drama);
    return result;
}

int TemplatEditor::addOnMainTrack(mlt_properties track, mlt_drama drama, mlt_producer clip, int index)
{
    if (!track)
        return 6;
    mlt_properties fragments = TemplatTree::child(track, "fragments");
    if (!fragments) {
        updateMainFilters(track, drama);
        return 2;
    }
    const int count = TemplatTree::count(fragments);
    if (index >= count)
        return 2;
    mlt_properties fragment = TemplatTree::elementAt(fragments, index);
    mlt_profile profile = mlt_service_profile(mlt_drama_service(drama));
    if (const int result = TemplatClipSettings::setProducer(fragment, clip, profile, mlt_drama_tractor_video))
        return result;
    if (const int result = TemplatClipSettings::attachFilters(fragment, clip, profile))
        return result;
    const int appended = mlt_drama_track_append_producer(drama, clip, mlt_drama_tractor_video, 0,
                                                         mlt_properties_get_position(fragment, "blankin"),
                                                         mlt_properties_get_position(fragment, "blankout"));
    if (appended < 0)
        return appended;
    if (index > 0) {
        if (const int result =
                TemplatClipSettings::plantTransition(TemplatTree::elementAt(fragments, index - 1), drama, index - 1))
            return result;
    }
    const int clips = mlt_drama_track_producer_count(drama, mlt_drama_tractor_video, 0);
    updateMainFilters(track, drama);
    if (clips > count)
        return 2;
    mlt_properties_set_int(mlt_drama_properties(drama), "b_lost_producer", clips < count ? 1 : 0);
    return index == 0 ? appended : 0;
}

int TemplatEditor::addVersion2(mlt_properties templateDrama, mlt_drama drama, mlt_producer clip, int index)
{
    if (!templateDrama)
        return 2;
    int result = 2;
    if (mlt_properties video = TemplatTree::child(templateDrama, "video")) {
        if (const int added = addOnMainTrack(video, drama, clip, index))
            return added;
        result = 0;
    }
    for (const TemplatPlacement &placement : TemplatBuilder::kVersion2Tracks) {
        clearTrack(drama, placement.type, placement.index);
        if (mlt_properties track = TemplatTree::child(templateDrama, placement.key)) {
            if (const int built = TemplatBuilder::appendTrackWithPaths(track, drama, placement.type, placement.index))
                return built;
            result = 0;
        }
    }
    if (mlt_properties trackTransition = TemplatTree::child(templateDrama, "track_transition")) {
        TemplatBuilder::plantMaskBlending(trackTransition, drama);
        if (result == 0)
            mlt_drama_sync_watermark_playtime(drama);
    } else {
        mlt_drama_sync_watermark_playtime(drama);
    }
    return result;
}

int TemplatEditor::addVersion3(mlt_properties templateDrama, mlt_drama drama, mlt_producer clip, int index)
{
    if (!templateDrama)
        return 2;
    int result = 2;
    if (mlt_properties video = TemplatTree::child(templateDrama, "video")) {
        mlt_properties tracks = TemplatTree::child(video, "tractor");
        if (!tracks)
            return 2;
        if (const int added = addOnMainTrack(TemplatTree::elementAt(tracks, 0), drama, clip, index))
            return added;
        for (int track = 1; mlt_properties bag = TemplatTree::elementAt(tracks, track); ++track) {
            clearTrack(drama, mlt_drama_tractor_video, track);
            if (const int built = TemplatBuilder::appendTrackWithPaths(bag, drama, mlt_drama_tractor_video, track))
                return built;
        }
        result = 0;
    }
    for (auto [key, type] :
         {std::pair{"audio", mlt_drama_tractor_audio}, std::pair{"overlay", mlt_drama_tractor_overlay}}) {
        clearTractor(drama, type);
        if (mlt_properties tractor = TemplatTree::child(templateDrama, key)) {
            if (const int built = TemplatBuilder::appendTractorNonVideo(tractor, drama, type))
                return built;
            result = 0;
        }
    }
    mlt_drama_sync_watermark_playtime(drama);
    return result;
}

int TemplatEditor::add(mlt_drama drama, mlt_producer clip, int index)
{
    mlt_properties tree = nullptr;
    if (const int code = start(drama, clip, index, &tree))
        return code;
    const char *version = mlt_properties_get(mlt_drama_properties(drama), "version");
    if (TemplatBuilder::isVersion(version, '2'))
        return addVersion2(templateDrama(tree), drama, clip, index);
    if (TemplatBuilder::isVersion(version, '3'))
        return addVersion3(templateDrama(tree), drama, clip, index);
    return 5;
}

int TemplatEditor::syncTrack(mlt_properties track, mlt_drama drama, mlt_drama_tractor_type type, int index,
                             mlt_position main)
{
    mlt_position playtime = mlt_drama_track_playtime(drama, type, index);
    if (playtime < main) {
        clearTrack(drama, type, index);
        return TemplatBuilder::appendTrackWithPaths(track, drama, type, index);
    }
    for (int clip = mlt_drama_track_producer_count(drama, type, index) - 1; clip >= 0 && playtime > main; --clip) {
        mlt_producer producer = mlt_drama_track_producer_at_clip(drama, type, index, clip);
        const mlt_position in = mlt_producer_get_in(producer);
        const mlt_position out = mlt_producer_get_out(producer);
        const mlt_position newOut = main + out - playtime;
        if (newOut < in) {
            mlt_drama_track_remove_producer_at_clip(drama, type, index, clip);
        } else if (newOut >= out) {
            break;
        } else {
            mlt_properties properties = mlt_producer_properties(producer);
            if (mlt_properties_get_int(properties, "producer_subtype") & kText)
                mlt_properties_set_position(properties, "orginal_text_length", mlt_producer_get_playtime(producer));
            mlt_producer_set_in_and_out(producer, in, newOut);
            if (type == mlt_drama_tractor_audio)
                TemplatBuilder::setAudioFadeout(drama, mlt_drama_tractor_audio, 0, 1);
        }
        playtime = mlt_drama_track_playtime(drama, type, index);
    }
    return 0;
}

int TemplatEditor::sync(mlt_drama drama, mlt_properties tree)
{
    if (!drama)
        return 6;
    mlt_properties header = TemplatTree::child(tree, "templat");
    mlt_properties layout = TemplatTree::child(header, "drama");
    if (!layout)
        return 2;
    const mlt_position main = TemplatBuilder::mainPlaytimeWithoutTail(drama);
    const char *version = mlt_properties_get(mlt_drama_properties(drama), "version");
    if (!TemplatBuilder::isVersion(version, '2')) {
        struct Tractor
        {
            const char *key;
            mlt_drama_tractor_type type;
            int first;
        };
        static const Tractor kTractors[] = {
            {"video", mlt_drama_tractor_video, 1}, {"audio", mlt_drama_tractor_audio, 0},
            {"overlay", mlt_drama_tractor_overlay, 0}};
        for (const Tractor &tractor : kTractors) {
            mlt_properties tracks = TemplatTree::child(TemplatTree::child(layout, tractor.key), "tractor");
            for (int index = tractor.first; mlt_properties track = TemplatTree::elementAt(tracks, index); ++index)
                if (const int result = syncTrack(track, drama, tractor.type, index, main))
                    return result;
        }
    } else {
        for (const TemplatPlacement &placement : TemplatBuilder::kVersion2Tracks)
            if (mlt_properties track = TemplatTree::child(layout, placement.key))
                if (const int result = syncTrack(track, drama, placement.type, placement.index, main))
                    return result;
        if (mlt_properties trackTransition = TemplatTree::child(layout, "track_transition"))
            TemplatBuilder::plantMaskBlending(trackTransition, drama);
    }
    mlt_drama_sync_watermark_playtime(drama);
    return 0;
}

extern "C" {

int templat_replace_video_clip(mlt_drama drama, mlt_producer clip, int index)
{
    return TemplatEditor::replace(drama, clip, index);
}

int templat_add_video_clip(mlt_drama drama, mlt_producer clip, int index)
{
    return TemplatEditor::add(drama, clip, index);
}

int templat_sync_to_main_video_playtime(mlt_drama drama, mlt_properties tree)
{
    return TemplatEditor::sync(drama, tree);
}

} // extern "C"
