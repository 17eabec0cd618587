// The file information of a clip written as producer properties ("meta.media.*", the size,
// "length" and the camera's media tags), and the small rules derived from it.
#ifndef ENGINE_DECODE_PRODUCERS_XPLAT_PRODUCER_PARAMS_H
#define ENGINE_DECODE_PRODUCERS_XPLAT_PRODUCER_PARAMS_H

#include "mlt_types.h"

#include <cstdint>

struct MltMediaFileInfo;

class XplatProducerParams
{
public:
    static constexpr int kNoStreams = -2;

    // Subtype, sound, picture, length and media tags; inputType is written as "input_type".
    // 0, or -2 when the file has no usable stream (the properties of the failed step and of
    // every later step stay unwritten).
    static int write(mlt_properties producer, mlt_profile profile, const MltMediaFileInfo& info, int inputType);
    // The panorama input type of a camera media type "dbpm"; twoStreams when the origin's two
    // video streams are decoded separately.
    static int panoramaInputType(int dbpm, bool twoStreams);
    // A model of one of the panorama device families.
    static bool isPanoramaModel(const char* model);
    // Metadata samples requested around a frame: four seconds' worth at the frame rate rounded
    // up to a multiple of 30, at least 120.
    static int metadataWindow(double fps);
    // "dbpm" etc. as the file information holds them.
    static int tag(const MltMediaFileInfo& info, const char* key);
};

#endif
