// The size and the decoded strips of an image directory of a DNG: a main directory, or one of
// its SubIFDs by index. Both leave IFD 0 selected.
#ifndef ENGINE_DECODE_DNG_DNG_RAW_READER_H
#define ENGINE_DECODE_DNG_DNG_RAW_READER_H

#include "DNGTypes.h"
#include "TiffFile.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dng {

class DNGRawReader
{
public:
    // A decoded strip larger than this is refused whatever the file claims; full camera
    // frames stay well below it.
    static constexpr uint64_t kMaxStripBytes = uint64_t{1} << 30;

    explicit DNGRawReader(TiffFile& file);

    // Width and height; 0 x 0 on failure.
    std::pair<uint32_t, uint32_t> readSize(int directory, std::optional<int> index);
    std::vector<RawStripData> readStrips(int directory, std::optional<int> index);

private:
    bool select(int directory, std::optional<int> index);
    bool stripSizeAcceptable(uint64_t strip_size) const;
    std::optional<RawStripData> readStrip(uint32_t strip, uint64_t strip_size, uint32_t rows) const;

    TiffFile& file_;
};

} // namespace dng

#endif
