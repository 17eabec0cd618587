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

#ifdef __cplusplus
}
#endif

#endif
