#pragma once

#include <QByteArray>

// Checks that a buffer is a complete binary resource image before the resource system is
// handed it. The resource system trusts every offset in an image that starts with the right
// magic, so a damaged or truncated one would make it read past the end of the buffer.
class ResourceImageCheck
{
public:
    // True when the header, every tree node reachable from the root, every name and every data
    // block lie inside the buffer, and the tree has no cycle.
    static bool isSound(const QByteArray &image);
};
