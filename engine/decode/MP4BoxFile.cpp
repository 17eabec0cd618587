#include "MP4BoxFile.h"

namespace Mlt {

MP4BoxFile::MP4BoxFile() : MP4Box(0, 0, 0, 0, false, "root")
{
}

int MP4BoxFile::Parse(std::shared_ptr<MP4BoxStream> stream)
{
    source_ = stream;
    if (!stream)
        return -1;
    box_size_ = stream->GetSize();
    return ParseSubBox(0, stream);
}

} // namespace Mlt
