#include "FrameCropParameter.h"

#include <locale>
#include <sstream>

std::string FrameCropParameter::translateToString() const
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << translate.first << ' ' << translate.second;
    return stream.str();
}

void FrameCropParameter::fromTranslateString(const QString &text)
{
    std::istringstream stream(text.toStdString());
    stream.imbue(std::locale::classic());
    double x = 0.0;
    double y = 0.0;
    if (stream >> x >> y)
        translate = {x, y};
    else
        translate = {0.0, 0.0};
}
