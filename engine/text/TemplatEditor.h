// TemplatEditor -- edits of a drama made from a template: replacing or adding a clip of the
// main video with the template's settings for its place, and making the template's other
// tracks follow the main video's new length.
#ifndef TEMPLAT_EDITOR_H
#define TEMPLAT_EDITOR_H

#include "mlt_types.h"

class TemplatEditor
{
  public:
    static int replace(mlt_drama drama, mlt_producer clip, int index);
    static int add(mlt_drama drama, mlt_producer clip, int index);
    static int sync(mlt_drama drama, mlt_properties tree);
    // Empties track (type, index) for a rebuild: its clips, their transitions and the filters
    // that the template's build attached to it.
    static void clearTrack(mlt_drama drama, mlt_drama_tractor_type type, int index);

  private:
    // The checks common to replace and add: 0, or the code to return. Sets *tree.
    static int start(mlt_drama drama, mlt_producer clip, int index, mlt_properties *tree);
    static int replaceOnMainTrack(mlt_properties track, mlt_drama drama, mlt_producer clip, int index);
    static int addOnMainTrack(mlt_properties track, mlt_drama drama, mlt_producer clip, int index);
    static int addVersion2(mlt_properties templateDrama, mlt_drama drama, mlt_producer clip, int index);
    static int addVersion3(mlt_properties templateDrama, mlt_drama drama, mlt_producer clip, int index);
    static void updateMainFilters(mlt_properties track, mlt_drama drama);
    static int syncTrack(mlt_properties track, mlt_drama drama, mlt_drama_tractor_type type, int index,
                         mlt_position main);
    static void clearTractor(mlt_drama drama, mlt_drama_tractor_type type);
};

#endif
