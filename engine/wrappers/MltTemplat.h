// Mlt::Templat -- the host's entry to project templates: a drama built from a template file
// with the host's clips, and the edits that keep such a drama in step with its template.
#ifndef MLT_WRAPPERS_TEMPLAT_H
#define MLT_WRAPPERS_TEMPLAT_H

#include "MltDrama.h"

namespace Mlt {

class Producer;
class Profile;
class Properties;

class Templat : public Drama
{
public:
    // Wraps a drama and adds a reference of its own.
    Templat(mlt_drama drama);
    Templat &operator=(const Templat &) = delete;

    // A drama built from the template file at path with the count clips; null when the file
    // cannot be parsed or the drama cannot be built. The caller deletes it.
    static Templat *templat(Profile *profile, Producer **producers, int count, const char *path);
    // The parsed template file; null when it cannot be parsed. The caller deletes it.
    static Properties *parse_templat(const char *path);
    // A drama built from a parsed template; the caller keeps its template.
    static Templat *create_templat(Properties *templat, Profile *profile, Producer **producers, int count);

    // The template layer's codes, unchanged.
    static int replace_video(Drama *drama, Producer *producer, int index);
    static int add_video(Drama *drama, Producer *producer, int index);
    static int sync_playtime_to_video(Drama *drama, Properties *templat);
};

} // namespace Mlt

#endif
