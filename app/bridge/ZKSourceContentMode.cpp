#include "ZKSourceContentMode.h"

QString contentModeToString(ZKSourceContentMode mode)
{
    switch (mode) {
    case ZKSourceContentModeScaleAspectFill:
        return QStringLiteral("ScaleAspectFill");
    case ZKSourceContentModeScaleAspectFit:
        return QStringLiteral("ScaleAspectFit");
    case ZKSourceContentModeScaleToFill:
        return QStringLiteral("ScaleToFill");
    }
    return QStringLiteral("Unknown(%1)").arg(static_cast<int>(mode));
}
