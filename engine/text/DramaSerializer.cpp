// DramaSerializer.cpp -- a drama as template JSON.
#include "DramaSerializer.h"

#include "ProducerSerializer.h"
#include "TransitionSerializer.h"
#include "mlt_templat_serialize.h"

#include "mlt_drama.h"
#include "mlt_producer.h"
#include "mlt_properties.h"

#include <cjson/cJSON.h>

void DramaSerializer::markFull(mlt_producer producer) const
{
    mlt_properties_set_int(mlt_producer_properties(producer), "full", full_);
}

cJSON *DramaSerializer::serializeCombinedAudioTrack(const char *path) const
{
    cJSON *track = cJSON_CreateObject();
    cJSON *fragment = cJSON_CreateObject();
    addRelativePath(fragment, "path", path);
    cJSON_AddItemToArray(cJSON_AddArrayToObject(track, "fragments"), fragment);
    return track;
}

cJSON *DramaSerializer::serializeCommonTracks(mlt_drama_tractor_type type, int track)
{
    cJSON *object = cJSON_CreateObject();
    cJSON *fragments = cJSON_AddArrayToObject(object, "fragments");
    const int clips = mlt_drama_track_producer_count(drama_, type, track);
    for (int clip = 0; clip < clips; ++clip) {
        mlt_producer producer = mlt_drama_track_producer_at_clip(drama_, type, track, clip);
        markFull(producer);
        ProducerSerializer serializer(producer);
        // Without "full" the main program places video clips itself.
        if (type == mlt_drama_tractor_video && full_ == 0)
            for (const char *name : {"scale", "rotate", "translate"})
                serializer.addFilteredProperty(name);
        cJSON *fragment = serializer.serialize();
        mlt_parallel_entry entry = mlt_drama_track_producer_info(drama_, type, track, clip);
        if (entry) {
            cJSON_AddNumberToObject(fragment, "blankin", static_cast<double>(entry->blank_before));
            cJSON_AddNumberToObject(fragment, "blankout", static_cast<double>(entry->blank_after));
            cJSON_AddNumberToObject(fragment, "framein", static_cast<double>(entry->frame_in));
            if (entry->repeat >= 2)
                cJSON_AddNumberToObject(fragment, "repeat", entry->repeat);
            if (entry->transition) {
                const mlt_position length = entry->transition_length;
                cJSON *transition = TransitionSerializer(entry->transition).serialize();
                cJSON_AddStringToObject(transition, "type", "transition");
                cJSON_AddNumberToObject(transition, "length", static_cast<double>(length));
                cJSON_AddItemToObject(fragment, "transitions", transition);
            }
            mlt_parallel_entry_close(entry);
        }
        cJSON_AddItemToArray(fragments, fragment);
    }
    return object;
}

cJSON *DramaSerializer::serializeTractor(mlt_drama_tractor_type type)
{
    cJSON *object = cJSON_CreateObject();
    cJSON *tracks = cJSON_AddArrayToObject(object, "tractor");
    const char *combined = type == mlt_drama_tractor_audio
                               ? mlt_properties_get(mlt_drama_properties(drama_), "combined_audio_path")
                               : nullptr;
    const int count = mlt_drama_tractor_track_count(drama_, type);
    for (int track = 0; track < count; ++track) {
        if (combined) {
            cJSON_AddItemToArray(tracks, serializeCombinedAudioTrack(combined));
            continue;
        }
        cJSON *item = serializeCommonTracks(type, track);
        mlt_producer series = mlt_drama_track_producer(drama_, type, track);
        markFull(series);
        serializeFiltersFromService(mlt_producer_service(series), item);
        cJSON_AddItemToArray(tracks, item);
    }
    mlt_producer tractor = mlt_drama_tractor_producer(drama_, type);
    markFull(tractor);
    serializeFiltersFromService(mlt_producer_service(tractor), object);
    return object;
}

cJSON *DramaSerializer::serialize()
{
    full_ = mlt_properties_get_int(mlt_drama_properties(drama_), "full");
    cJSON *object = cJSON_CreateObject();
    cJSON_AddItemToObject(object, "audio", serializeTractor(mlt_drama_tractor_audio));
    cJSON_AddItemToObject(object, "video", serializeTractor(mlt_drama_tractor_video));
    cJSON_AddItemToObject(object, "overlay", serializeTractor(mlt_drama_tractor_overlay));
    return object;
}
