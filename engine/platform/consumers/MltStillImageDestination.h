// Writes one BGRA picture as a JPEG (libjpeg-turbo) or HEIC (libheif) photo with its EXIF
// block. Row 0 of the picture is the top of the photo.
#ifndef MLT_STILL_IMAGE_DESTINATION_H
#define MLT_STILL_IMAGE_DESTINATION_H

#include <cstdint>
#include <string>
#include <vector>

enum class MltStillImageType
{
    JPEG,
    HEIC,
};

class MltStillImageDestination
{
public:
    // The failures as the "pixbuf" consumer reports them.
    static constexpr int kCreateFailed = -1;   // "Destination image create failed"
    static constexpr int kFinalizeFailed = -2; // "Destination image finalize failed"

    // HEIC when the path's extension is "heic" in any case and a HEIC encoder exists; else JPEG.
    static MltStillImageType typeForPath(const std::string &path);
    static bool canCreateHEIC();

    // 0, or one of the failures above. quality runs from 0 to 1.
    static int write(const std::string &path, MltStillImageType type, const uint8_t *bgra, size_t bytesPerRow,
                     int width, int height, const std::vector<uint8_t> &exif, double quality);

private:
    static int writeJPEG(const std::string &path, const uint8_t *bgra, size_t bytesPerRow, int width, int height,
                         const std::vector<uint8_t> &exif, int quality);
    static int writeHEIC(const std::string &path, const uint8_t *bgra, size_t bytesPerRow, int width, int height,
                         const std::vector<uint8_t> &exif, int quality);
};

#endif
