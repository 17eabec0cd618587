// Linear RGB <-> CIE XYZ matrices (D65 white) of the colour primaries the decode layer
// meets, keyed by FFmpeg's AVColorPrimaries number, derived from the primaries'
// chromaticities. Gamut conversions multiply one of each.
#ifndef ENGINE_DECODE_COLOR_COLOR_PRIMARIES_H
#define ENGINE_DECODE_COLOR_COLOR_PRIMARIES_H

#include "ZKMatrix.h"

#include <map>

// BT.709 (1), BT.470 B/G (5), SMPTE 170M (6), SMPTE 240M (7), BT.2020 (9).
extern const std::map<int, _ZKMatrix3> s_Primary2Xyz;
extern const std::map<int, _ZKMatrix3> s_XyzToPrimary;

// The matrix of those primaries, BT.709's for primaries the tables lack.
_ZKMatrix3 primaryToXyz(int primaries);
_ZKMatrix3 xyzToPrimary(int primaries);

#endif
