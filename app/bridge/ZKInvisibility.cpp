#include "ZKInvisibility.h"

QString invisibilityToString(int value)
{
    switch (value) {
    case AllVisible:
        return QStringLiteral("AllVisible");
    case VideoInvisible:
        return QStringLiteral("VideoInvisible");
    case AudioInvisible:
        return QStringLiteral("AudioInvisible");
    case AllInvisible:
        return QStringLiteral("AllInvisible");
    }
    return QStringLiteral("Unknown(%1)").arg(value);
}
