#pragma once

#include <QRecursiveMutex>

namespace device {

// The process-wide register of the camera models the program supports.
class DeviceManager
{
public:
    static DeviceManager *getInstance();

    // Registers every supported model the first time; later calls do nothing. Safe from any thread.
    void initializeAllDevices();

private:
    DeviceManager() = default;

    QRecursiveMutex m_mutex;
    bool m_initialized = false;
};

} // namespace device
