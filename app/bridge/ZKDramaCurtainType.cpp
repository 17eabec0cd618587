#include "ZKDramaCurtainType.h"

QString curtainTypeToString(ZKDramaCurtainType type)
{
    switch (type) {
    case ZKDramaCurtainBody:
        return QStringLiteral("Body");
    case ZKDramaCurtainHead:
        return QStringLiteral("Head");
    case ZKDramaCurtainTail:
        return QStringLiteral("Tail");
    }
    return QStringLiteral("Unknown(%1)").arg(static_cast<int>(type));
}
