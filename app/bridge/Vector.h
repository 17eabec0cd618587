#pragma once

#include <string>

// A pair of doubles kept as the text "x,y" in engine properties (a clip's scale and translation).
struct Vector
{
    double x = 0.0;
    double y = 0.0;

    // Both numbers with the stream's default six significant digits, joined by a comma.
    std::string toString() const;
    // The defaults for empty text or text without a comma (reported on standard output); throws
    // std::invalid_argument when the numbers cannot be read or something follows the second.
    static Vector fromString(const std::string &text, double defaultX, double defaultY);
};
