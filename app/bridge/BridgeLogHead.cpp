#include "BridgeLogHead.h"

QByteArray BridgeLogHead::make(const char *function, int line)
{
    return QByteArray(function ? function : "") + '(' + QByteArray::number(line) + "):";
}
