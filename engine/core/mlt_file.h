/*
 * mlt_file.h -- the file functions the engine calls instead of the C library, so that a null
 * path or mode is refused instead of reaching the system.
 */
#ifndef MLT_FILE_H
#define MLT_FILE_H

#include <stdio.h>
#include <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

/* fopen; null when either argument is null. */
extern FILE *mlt_fopen(const char *path, const char *mode);
/* stat; -1 when either argument is null. */
extern int mlt_stat(const char *path, struct stat *info);
/* access; -1 when path is null. */
extern int mlt_access(const char *path, int mode);

/* The same guards for the base library's callers. */
extern FILE *tarvo_fopen(const char *path, const char *mode);
extern int tarvo_stat(const char *path, struct stat *info);
/* remove; -1 when path is null. */
extern int tarvo_remove(const char *path);

#ifdef __cplusplus
}
#endif

#endif
