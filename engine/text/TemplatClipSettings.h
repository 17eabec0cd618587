// TemplatClipSettings -- configuring the clips, filters and transitions of a drama from the
// element bags of its template: para lists, the output rectangle as scale and translation, crop
// rectangles normalised to the canvas, a video clip's length fitted by speed, template filters
// with their time range, a clip's filters and the transition that follows a clip.
#ifndef TEMPLAT_CLIP_SETTINGS_H
#define TEMPLAT_CLIP_SETTINGS_H

#include "mlt_types.h"

class TemplatClipSettings
{
  public:
    // Sets the element's para list on target; 6 for a null target, else 0.
    static int setPara(mlt_properties element, mlt_properties target, const char *id);
    // The crop rectangle (x, y, w, h) of properties normalised for a w x h source on the profile.
    static mlt_rect normalizeCrop(mlt_properties properties, mlt_profile profile, int width, int height);
    // Para, crop and, on the video tractor, length and speed of a clip from its fragment.
    static int setProducer(mlt_properties fragment, mlt_producer producer, mlt_profile profile,
                           mlt_drama_tractor_type type);
    // A new filter from a template element within the default range [in, out]; null when it
    // cannot be made. The caller closes it.
    static mlt_filter createFilter(mlt_properties element, mlt_profile profile, mlt_position in, mlt_position out);
    // The fragment's filters that apply to the clip's kind, attached to it.
    static int attachFilters(mlt_properties fragment, mlt_producer producer, mlt_profile profile);
    // The fragment's transition planted on the main video track after clip.
    static int plantTransition(mlt_properties fragment, mlt_drama drama, int clip);
    // The main video track's range without its curtain clips.
    static void mainRangeWithoutCurtain(mlt_drama drama, mlt_position *in, mlt_position *out);
    // A filter's range from the element's own "in" and "out" within the default [in, out].
    static void narrowRange(mlt_properties element, mlt_position *in, mlt_position *out);

  private:
    static void setOutputRect(mlt_properties target, const char *value);
    static void normalizeCropProperty(mlt_producer producer, mlt_profile profile);
    static void fitLength(mlt_properties fragment, mlt_producer producer);
    static bool setCurveSpeed(mlt_properties fragment, mlt_producer producer);
    static void fitCurveToLength(mlt_producer producer, mlt_position target);
    static void setSpeedText(mlt_producer producer, const char *text, bool quiet);
};

#endif
