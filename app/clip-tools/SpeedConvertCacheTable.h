#pragma once

#include <QtGlobal>

#include <mutex>
#include <unordered_map>

// The positions of one clip producer already converted between its origin (media) time line and
// its speed time line, in both directions, so that asking again costs a lookup instead of an
// engine request. Nothing is evicted until clear(). Safe to use from any thread.
class SpeedConvertCacheTable
{
public:
    // direction true: key is an origin position, the answer its speed position; false the other
    // way. Sets *hit and returns the stored value (0 or more), else sets *hit false and returns -1.
    qint64 query(qint64 key, bool direction, bool *hit);
    // Stores the pair both ways, replacing earlier values of the same keys; nothing when either
    // position is negative.
    void update(qint64 origin, qint64 speedPos);
    void clear();

private:
    std::unordered_map<qint64, qint64> originBySpeed;
    std::unordered_map<qint64, qint64> speedByOrigin;
    std::mutex m_mutex;
};
