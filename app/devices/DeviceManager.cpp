#include "DeviceManager.h"

#include <QMutexLocker>

#include <mutex>

namespace device {

DeviceManager *DeviceManager::getInstance()
{
    static std::once_flag once;
    static DeviceManager *instance = nullptr;
    std::call_once(once, [] { instance = new DeviceManager(); });
    return instance;
}

void DeviceManager::initializeAllDevices()
{
    QMutexLocker locker(&m_mutex);
    if (m_initialized) {
        return;
    }
    // The camera models and their metadata schemas join here as they are built; none is yet.
    m_initialized = true;
}

} // namespace device
