// The engine's guarded file functions: null arguments stop here with the C library's own
// failure value, everything else is the C library's result.

#include "mlt_file.h"

#include <cstdio>
#include <unistd.h>

extern "C" {

FILE *mlt_fopen(const char *path, const char *mode)
{
    return path && mode ? std::fopen(path, mode) : nullptr;
}

int mlt_stat(const char *path, struct stat *info)
{
    return path && info ? stat(path, info) : -1;
}

int mlt_access(const char *path, int mode)
{
    return path ? access(path, mode) : -1;
}

FILE *tarvo_fopen(const char *path, const char *mode)
{
    return mlt_fopen(path, mode);
}

int tarvo_stat(const char *path, struct stat *info)
{
    return mlt_stat(path, info);
}

int tarvo_remove(const char *path)
{
    return path ? std::remove(path) : -1;
}

} // extern "C"
