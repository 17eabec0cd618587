// Sets tag values on the directory a TIFF file is writing, whatever form libtiff expects for
// the tag (counted or fixed, scalar, text). A tag libtiff does not know is declared as a
// counted tag of the value's type first.
#ifndef ENGINE_DECODE_DNG_TIFF_TAG_SETTER_H
#define ENGINE_DECODE_DNG_TIFF_TAG_SETTER_H

#include "TiffTagValue.h"

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dng {

class TiffTagSetter
{
public:
    // A value read from another file; false when the forms cannot be matched.
    static bool set(TIFF* tiff, uint32_t tag, const TiffTagValue& value);
    // Numbers stored in the tag's type (type_if_unknown when libtiff does not know the tag).
    static bool setNumbers(TIFF* tiff, uint32_t tag, TIFFDataType type_if_unknown, const std::vector<double>& numbers);
    static bool setText(TIFF* tiff, uint32_t tag, const std::string& text);

private:
    static const TIFFField* fieldFor(TIFF* tiff, uint32_t tag, TIFFDataType type);
    static bool apply(TIFF* tiff, const TIFFField* field, uint64_t count, const std::vector<uint8_t>& stored,
                      double first);
};

} // namespace dng

#endif
