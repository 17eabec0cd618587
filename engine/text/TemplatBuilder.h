// TemplatBuilder -- builds a drama from a parsed template: the user's clips on the main video
// track in the template's order and settings, the template's own media on the other tracks,
// looped or cut to follow the main video, and the template's filters and transitions.
#ifndef TEMPLAT_BUILDER_H
#define TEMPLAT_BUILDER_H

#include "mlt_directory.h"
#include "mlt_types.h"

#include <string>

// Where a 2.x template's tracks built from files go.
struct TemplatPlacement
{
    const char *key;
    mlt_drama_tractor_type type;
    int index;
};

class TemplatBuilder
{
  public:
    static constexpr TemplatPlacement kVersion2Tracks[] = {{"audio", mlt_drama_tractor_audio, 0},
                                                          {"mask", mlt_drama_tractor_video, 1},
                                                          {"sticker", mlt_drama_tractor_overlay, 0},
                                                          {"text", mlt_drama_tractor_overlay, 1}};

    // 0 when the clip can be used with the profile (a window inside its length, at least one
    // frame long), 2 otherwise.
    static int checkoutProducer(mlt_producer producer, mlt_profile profile);
    // The main video track from the user's clips; 6 for a null track bag, else 0.
    static int appendTrackWithProducers(mlt_properties track, mlt_drama drama, mlt_producer *producers, int count);
    // Track (type, index) from the media files that the track bag names; 6 for a null bag, else
    // 0: a clip that cannot be placed ends the track where it is.
    static int appendTrackWithPaths(mlt_properties track, mlt_drama drama, mlt_drama_tractor_type type, int index);
    // Every track of a non-video sub-tractor from files, then its filters.
    static int appendTractorNonVideo(mlt_properties tractor, mlt_drama drama, mlt_drama_tractor_type type);
    // The filters of a whole sub-tractor, and those of one track.
    static int attachTractorFilters(mlt_properties tractor, mlt_drama drama, mlt_drama_tractor_type type);
    static int attachTrackFilters(mlt_properties track, mlt_drama drama, mlt_drama_tractor_type type, int index);
    // Whether the filter was attached to a track or sub-tractor by a template build.
    static bool isTemplateFilter(mlt_filter filter);
    // The blend of the mask track's clips (2.x templates).
    static int plantMaskBlending(mlt_properties trackTransition, mlt_drama drama);
    // The fragment index that user clip i takes when the main fragments loop.
    static int fragmentIndex(mlt_properties fragments, int clips, int clip, bool loop);
    // The main video's play time without its closing curtain.
    static mlt_position mainPlaytimeWithoutTail(mlt_drama drama);
    // The drama's audio fade filter on (type, track), made on first use, over the main play
    // time and switched on or off.
    static void setAudioFadeout(mlt_drama drama, mlt_drama_tractor_type type, int track, int fadeOut);

    // The whole drama of a template of version 2.x or 3.x.
    static int buildVersion2(mlt_properties templateDrama, mlt_drama drama, mlt_producer *producers, int count);
    static int buildVersion3(mlt_properties templateDrama, mlt_drama drama, mlt_producer *producers, int count);
    // "2.0"/"2.1" for major "2", "3.0"/"3.1" for major "3".
    static bool isVersion(const char *version, char major);

  private:
    static bool placeMainClip(mlt_properties fragment, mlt_drama drama, mlt_producer producer);
    static mlt_producer openMedia(mlt_properties fragment, mlt_drama drama);
    static std::string resolveMedia(mlt_properties fragment, mlt_drama drama, const std::string &name);
    static std::string resolveSequence(mlt_directory directory, const std::string &name);
    static void markMask(mlt_drama drama, int index);
};

#endif
