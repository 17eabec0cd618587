/*
 * ImageOrientation.h -- the orientation tag (1 to 8, as EXIF and TIFF number it) of a still
 * image: from the EXIF block of a JPEG file or from the first directory of a TIFF file (DNG
 * included). Other formats have none here.
 */
#ifndef INTERNAL_IMAGE_ORIENTATION_H
#define INTERNAL_IMAGE_ORIENTATION_H

#include <string>

// 1 to 8; 0 when the file is unreadable, of another format or has no valid orientation tag.
int readImageOrientation(const std::string &path);

#endif
