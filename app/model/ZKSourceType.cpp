#include "ZKSourceType.h"

#include <QStringList>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<unsigned, const char *>, 12> kNames{{
    {0x1, "Photo_Normal"},
    {0x2, "Photo_Sequence"},
    {0x4, "Photo_Panorama"},
    {0x8, "Photo_HDR"},
    {0x10, "Photo_Screenshot"},
    {0x20, "Photo_Live"},
    {0x40, "Photo_DepthEffect"},
    {0x100, "Audio_Normal"},
    {0x10000, "Video_Normal"},
    {0x20000, "Video_HighFrameRate"},
    {0x40000, "Video_Timelapse"},
    {0x1000000, "Text_Normal"},
}};

} // namespace

QString zkSourceTypeToString(ZKSourceType type)
{
    const auto bits = static_cast<unsigned>(type);
    if (bits == 0)
        return QStringLiteral("None");
    QStringList names;
    for (const auto &[bit, name] : kNames) {
        if (bits & bit)
            names.append(QString::fromLatin1(name));
    }
    if (names.isEmpty())
        return QStringLiteral("Unknown(%1)").arg(bits);
    return names.join(QStringLiteral(" | "));
}
