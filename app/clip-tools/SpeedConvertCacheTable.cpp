#include "SpeedConvertCacheTable.h"

qint64 SpeedConvertCacheTable::query(qint64 key, bool direction, bool *hit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto &map = direction ? speedByOrigin : originBySpeed;
    const auto found = map.find(key);
    *hit = found != map.end() && found->second >= 0;
    return *hit ? found->second : -1;
}

void SpeedConvertCacheTable::update(qint64 origin, qint64 speedPos)
{
    if (origin < 0 || speedPos < 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    originBySpeed[speedPos] = origin;
    speedByOrigin[origin] = speedPos;
}

void SpeedConvertCacheTable::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    originBySpeed.clear();
    speedByOrigin.clear();
}
