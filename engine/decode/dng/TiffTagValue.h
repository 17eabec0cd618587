// A copy of one tag's values in the current directory of a TIFF file, read whatever form
// libtiff keeps them in (known or unknown tag, counted or fixed, float or double rationals).
#ifndef ENGINE_DECODE_DNG_TIFF_TAG_VALUE_H
#define ENGINE_DECODE_DNG_TIFF_TAG_VALUE_H

#include <tiffio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dng {

class TiffTagValue
{
public:
    // Empty when the tag is absent or its form cannot be read.
    static std::optional<TiffTagValue> read(TIFF* tiff, uint32_t tag);

    // The field type libtiff holds the values in.
    TIFFDataType type() const { return type_; }
    uint64_t count() const { return count_; }
    // The values' bytes as held in memory (native byte order).
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The bytes up to the first NUL.
    std::string text() const;
    // Every value as a number; empty for types that are not numbers.
    std::vector<double> numbers() const;

private:
    TiffTagValue(TIFFDataType type, uint64_t count, size_t element_size, const void* data);

    double numberAt(size_t index) const;

    TIFFDataType type_;
    uint64_t count_;
    size_t element_size_;
    std::vector<uint8_t> bytes_;
};

} // namespace dng

#endif
