#include "ZKDramaTractorType.h"

QString tractorTypeToString(int type)
{
    switch (type) {
    case ZKDramaTractorAudio:
        return QStringLiteral("Audio");
    case ZKDramaTractorVideo:
        return QStringLiteral("Video");
    case ZKDramaTractorOverlay:
        return QStringLiteral("Overlay");
    case ZKDramaTractorCover:
        return QStringLiteral("Cover");
    }
    return QStringLiteral("Unknown(%1)").arg(type);
}
