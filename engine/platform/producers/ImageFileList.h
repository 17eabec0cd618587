/*
 * ImageFileList.h -- the pictures one image-producer resource stands for: a numbered sequence
 * ("img%03d.png", optionally "img%03d.png?begin=5"), every picture of one extension in a folder
 * ("/photos/.all.jpg"), or the resource itself.
 */
#ifndef PLATFORM_PRODUCERS_IMAGE_FILE_LIST_H
#define PLATFORM_PRODUCERS_IMAGE_FILE_LIST_H

#include "mlt_types.h"

// Searches the numbered pattern from the integer "begin" of properties (0 when unset): every
// number whose file exists is appended to files under the keys "0", "1", ...; the search ends
// after 100 missing numbers in a row. A pattern must hold exactly one integer conversion
// (flags, width and precision allowed; "%%" stands for itself), anything else is no pattern.
// When a file was found "ttl" of properties becomes 1 and the result is true.
bool load_sequence_sprintf(mlt_properties properties, mlt_properties files, const char *pattern);

// Fills files for the resource: a "?begin=N" or "?begin:N" tail of a numbered resource sets the
// integer "begin" of properties first; then the numbered pattern, the "/.all." folder listing
// (sorted by name) and finally the resource alone are tried in that order. Returns the count.
int image_file_list_load(mlt_properties properties, mlt_properties files, const char *resource);

#endif
