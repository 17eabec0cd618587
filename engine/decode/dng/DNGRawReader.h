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
    // The numbers of a directory are the file's word, so the decoded image is held to limits
    // before anything is allocated: no side longer than a TIFF short can count, no image
    // larger than this many bytes (full camera frames stay well below it) ...
    static constexpr uint32_t kMaxImageSide = 65535;
    static constexpr uint64_t kMaxImageBytes = uint64_t{1} << 30;
    // ... and no strip decoding to more than this many bytes per stored byte: no codec libtiff
    // reads expands further (LZW comes closest), and uncompressed strips do not expand at all.
    static constexpr uint64_t kMaxExpansion = 4096;

    explicit DNGRawReader(TiffFile& file);

    // Width and height; 0 x 0 on failure.
    std::pair<uint32_t, uint32_t> readSize(int directory, std::optional<int> index);
    std::vector<RawStripData> readStrips(int directory, std::optional<int> index);

private:
    bool select(int directory, std::optional<int> index);
    // Whether the image fits the limits and its strips, which never share bytes, fit the file.
    bool imageAcceptable(uint32_t width, uint32_t length, uint32_t strip_count, uint64_t strip_size) const;
    // Whether one strip lies in the file and its stored bytes can decode to rows rows.
    bool stripAcceptable(uint32_t strip, uint32_t rows) const;
    std::optional<RawStripData> readStrip(uint32_t strip, uint64_t strip_size, uint32_t rows) const;

    TiffFile& file_;
};

} // namespace dng

#endif
