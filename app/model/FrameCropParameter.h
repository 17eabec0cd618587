#pragma once

#include <QString>

#include <string>
#include <utility>

// The cut, scale and offset of a clip's picture, as the crop tools and their undo records
// carry them.
class FrameCropParameter
{
public:
    double aspect = -1.0;
    double scale = 1.0;
    std::pair<double, double> translate{0.0, 0.0};

    // The two numbers with one blank between them, each with at most six significant digits,
    // written with a point whatever the user's locale.
    std::string translateToString() const;
    // Two numbers, else (0, 0); anything after the second is ignored.
    void fromTranslateString(const QString &text);
};
