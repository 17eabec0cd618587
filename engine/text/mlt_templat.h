/*
 * mlt_templat.h -- project templates: JSON descriptions of a short edited video (a canvas
 * profile and a drama layout of tracks, clips, filters and transitions) into which the user's
 * own clips are poured.
 *
 * A template file is UTF-8 JSON text, or that text encrypted with the engine's data key
 * (mlt_crypt.h). Parsing gives a tree of property bags that mirrors the JSON: each object is a
 * bag stored as a data item under its key, each array a bag of element bags named "0", "1", ...
 * in order (an absent or empty array stores nothing), and scalars are properties of their bag.
 */
#ifndef MLT_TEMPLAT_H
#define MLT_TEMPLAT_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the template file at path: the path itself when a file is there, else the first
 * search folder of the engine's global directory under which it exists. Returns the tree's
 * root, which holds the header bag "templat" and the data item "search_directory": a copy of
 * the global directory whose slot 5 is the template's own folder. Null when the file cannot
 * be found or read, is neither JSON nor decryptable JSON, lacks "templat", its "profile" or its
 * "drama", or has a "version" other than "2.0", "2.1", "3.0" and "3.1" (or none). The caller
 * closes the root. */
extern mlt_properties templat_parse(const char *path);

/* 1 (the default) creates a template's filters and transitions by their own service ids; 0
 * creates them as "lumo.json" services configured by the "config.json" that the id names. */
extern int disable_template_config_json;

/* Pours the user's clips (count of them, in order) into the parsed template and returns a new
 * drama whose one reference the caller owns. Null when a clip is not usable with the profile,
 * the tree is null or lacks "search_directory", the template has no version, no "drama" or a
 * version this engine does not build, or count is not positive. The caller keeps its own
 * references to the tree and the clips; the drama holds references of its own. */
extern mlt_drama templat_create(mlt_properties tree, mlt_profile profile, mlt_producer *producers, int count);

/* Edits of a drama made by templat_create. Each returns 0 when done; 2 when the clip is not
 * usable, the template lacks the part needed, or the index is out of the template's main
 * fragments (after adding: the main track holds more clips than the template has, the clip
 * stays added); 5 for a drama without a version this engine builds; 6 for a null drama or clip,
 * a negative index, or a drama not made from a template; other values come from the drama's
 * track operations. */
extern int templat_replace_video_clip(mlt_drama drama, mlt_producer clip, int index);
extern int templat_add_video_clip(mlt_drama drama, mlt_producer clip, int index);
/* Fits the template's other tracks to the main video's play time without its closing
 * curtain: 0 when done, 6 for a null drama, 2 when the tree has no "templat" or no "drama". */
extern int templat_sync_to_main_video_playtime(mlt_drama drama, mlt_properties tree);

/* Writes the drama as an encrypted template file (version "3.2") at path, named name. Nothing
 * is written when the file cannot be opened. A path with a '/' makes its folder the root that
 * later media paths are written relative to. */
extern void serializeToTemplate(mlt_drama drama, const char *path, const char *name);

#ifdef __cplusplus
}
#endif

#endif
