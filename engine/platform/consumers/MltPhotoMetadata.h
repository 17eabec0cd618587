// The metadata of a still photo as the "pixbuf" consumer reads it from a frame's
// "meta.media.*" properties, and its EXIF form: a TIFF block (big-endian) with the TIFF, EXIF,
// GPS and Apple maker-note directories, as JPEG's APP1 segment and HEIF's Exif item carry it.
#ifndef MLT_PHOTO_METADATA_H
#define MLT_PHOTO_METADATA_H

#include "mlt_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MltPhotoLocation
{
    double latitude = 0;  // absolute degrees
    double longitude = 0; // absolute degrees
    double altitude = 0;  // absolute metres
    char latitudeRef = 'N';
    char longitudeRef = 'E';
    bool belowSeaLevel = false;
};

struct MltPhotoMetadata
{
    std::string make;
    std::string model;
    std::string dateTime; // "yyyy:MM:dd HH:mm:ss", local time
    std::optional<MltPhotoLocation> location;
    std::string livePhotoIdentifier;

    // From "meta.media.model", "meta.media.make", "meta.media.creationTime" and
    // "meta.media.location" of the frame's properties.
    static MltPhotoMetadata fromProperties(mlt_properties properties);
    // "yyyy-MM-dd HH:mm:ss Z" (Z as +hhmm) to "yyyy:MM:dd HH:mm:ss" in local time; empty when the
    // text does not parse.
    static std::string exifDateTime(const std::string &creationTime);
    // An ISO 6709 text such as "+22.5430+114.0579+12.3/"; nothing when it has fewer than three
    // signed numbers.
    static std::optional<MltPhotoLocation> parseLocation(const std::string &iso6709);

    bool empty() const { return make.empty() && model.empty() && dateTime.empty() && !location && livePhotoIdentifier.empty(); }
    // The TIFF block ("MM" header first) of the metadata.
    std::vector<uint8_t> exifBlock() const;
};

#endif
