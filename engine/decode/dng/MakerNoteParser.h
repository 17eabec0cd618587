// Parses the maker-note directory of the 360 camera's DNG (the MakerNote bytes of the EXIF
// directory) into entries and reads each payload from the file at its absolute offset.
//
// The directory is a TIFF-style entry list in the file's byte order, optionally behind a
// 10-byte "Nikon" header. Every count and offset comes from the file: entries must lie inside
// the maker note and payload reads stop at the end of the file.
#ifndef ENGINE_DECODE_DNG_MAKER_NOTE_PARSER_H
#define ENGINE_DECODE_DNG_MAKER_NOTE_PARSER_H

#include "DNGTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dng {

class MakerNoteParser
{
public:
    static std::vector<MarkNoteEntry> parse(const std::vector<uint8_t>& maker_note, bool big_endian,
                                            const std::string& path);

    // Bytes of one value of a TIFF field type; 0 for types above 12.
    static uint32_t typeSize(uint16_t type);
};

} // namespace dng

#endif
