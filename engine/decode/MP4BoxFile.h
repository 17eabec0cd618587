// The root of a box tree: the whole stream, without a header of its own.
#ifndef ENGINE_DECODE_MP4_BOX_FILE_H
#define ENGINE_DECODE_MP4_BOX_FILE_H

#include "MP4Box.h"

namespace Mlt {

class MP4BoxFile : public MP4Box
{
public:
    MP4BoxFile();

    // Parses the top-level boxes of the whole stream; 0 only when they fill it exactly and
    // each was read completely. A stream without a file yields no boxes.
    int Parse(std::shared_ptr<MP4BoxStream> stream) override;
};

} // namespace Mlt

#endif
