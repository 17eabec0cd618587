/*
 * mlt_directory.h -- a small table of search folders that turns relative resource names into
 * full paths.
 *
 * Seven slots, numbered 0 to 6, each holding a folder path ending in "/" or nothing. Start-up
 * fills the global table (0 main resources, 1 parent of the engine bundle, 2 engine bundle,
 * 3 home, 4 documents or sandbox, 5 the folder of the template being loaded, 6 free); a holder
 * that needs its own slot 5 works on a copy. Every table has its own lock.
 */
#ifndef MLT_DIRECTORY_H
#define MLT_DIRECTORY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MLT_DIRECTORY_SLOTS 7
/* Bytes of one slot and of the full paths the table builds, terminating zero included. */
#define MLT_DIRECTORY_PATH_SIZE 1024

typedef struct mlt_directory_s *mlt_directory;

/* An empty table; null when out of memory. */
extern mlt_directory mlt_directory_new(void);
/* A new table with the slots of source; null for a null source or out of memory. */
extern mlt_directory mlt_directory_copy(mlt_directory source);
/* Null is ignored. */
extern void mlt_directory_close(mlt_directory directory);

/* Null path clears the slot; a path of 1 to 1023 characters is stored with a trailing "/"
 * added when missing, provided the result fits. Anything else (null table, slot outside 0..6,
 * empty or too long path) changes nothing. */
extern void mlt_directory_set(mlt_directory directory, int slot, const char *path);

/* Resolves name: as given when it exists, else under the first slot 0..6 where it exists. On
 * success the full path is copied to out and 0 returned. Returns -1 when name is null or found
 * nowhere, and also when the full path with its terminating zero does not fit in out_size
 * bytes (out then holds an empty string when out_size allows). */
extern int mlt_directory_fullname(mlt_directory directory, const char *name, char *out, size_t out_size);

/* The part of name after the first slot folder, slots 6 down to 0, that is a prefix of it;
 * name itself when none is. */
extern const char *mlt_directory_shortname(mlt_directory directory, const char *name);

#ifdef __cplusplus
}
#endif

#endif
