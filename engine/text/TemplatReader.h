// TemplatReader -- turns the parsed JSON of a template into the tree of property bags that the
// template builder reads (see mlt_templat.h for the shape of the tree).
#ifndef TEMPLAT_READER_H
#define TEMPLAT_READER_H

#include "mlt_types.h"

struct cJSON;

class TemplatReader
{
  public:
    // The tree of a parsed template; null when it is not a template of a version this engine
    // reads. The caller closes the tree.
    static mlt_properties read(const cJSON *root);

  private:
    // Fills bag from one JSON element; false refuses the element.
    using ElementReader = bool (*)(const cJSON *element, mlt_properties bag);

    static bool readHeader(const cJSON *header, mlt_properties bag);
    static bool readProfile(const cJSON *profile, mlt_properties bag);
    static bool readDramaV3(const cJSON *drama, mlt_properties bag);
    static bool readDramaV2(const cJSON *drama, mlt_properties bag);
    static bool readTractor(const cJSON *tractor, mlt_properties bag);
    static bool readTrack(const cJSON *track, mlt_properties bag);
    static bool readTrackTransitions(const cJSON *transitions, mlt_properties bag);
    static bool readTrackTransition(const cJSON *transition, mlt_properties bag);
    static bool readFragment(const cJSON *fragment, mlt_properties bag);
    static void readFragmentType(const cJSON *fragment, mlt_properties bag);
    static void readSpeed(const cJSON *fragment, mlt_properties bag);
    static bool readSpeedPoint(const cJSON *point, mlt_properties bag);
    static void readClipTransition(const cJSON *fragment, mlt_properties bag);
    static bool readClipTransitionFields(const cJSON *transition, mlt_properties bag);
    static bool readFilter(const cJSON *filter, mlt_properties bag);
    static bool readPara(const cJSON *para, mlt_properties bag);

    // The object under key read into a new bag stored in parent; true also when there is no
    // such object, false when the reader refuses it.
    static bool readObject(const cJSON *json, const char *key, mlt_properties parent, ElementReader reader);
    // The array under key read element by element into a bag of element bags stored in parent.
    static bool readArray(const cJSON *json, const char *key, mlt_properties parent, ElementReader reader);
};

#endif
