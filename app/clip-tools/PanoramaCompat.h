#pragma once

#include "PanoramaEXIFInfo.h"

#include <QHash>
#include <QString>

#include <mutex>

// The one place that decides from a path whether a media file is panoramic. What it learns of a
// photo is kept for the whole run: a file changed at the same path keeps its first answer.
class PanoramaCompat
{
public:
    PanoramaCompat() = delete;

    // Whether the photo is panoramic; true for an empty path (a clip without a path is treated
    // like a photo and its positions are left unconverted).
    static bool isPanoramaImage(const QString &path);
    // The file's panorama and HDR kinds, remembered per path. A file that is no image is
    // {0, 0}; an image is panoramic when the engine finds spherical side data in it or its path
    // holds "pano". The photo's EXIF and XMP data are not read yet: other images answer {0, 0}.
    // Each path is opened once per run.
    static PanoramaEXIFInfo resolveEXIF(const QString &path);

private:
    static QHash<QString, PanoramaEXIFInfo> _exifCache;
    static std::mutex _cacheMutex;
};
