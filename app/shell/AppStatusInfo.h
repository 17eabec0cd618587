#pragma once

#include <atomic>

// Process-wide application status that long-running work polls.
class AppStatusInfo
{
public:
    static AppStatusInfo *getInstance();

    // Permanent for the process: once the application starts to quit it never stops quitting.
    void setPreparingExit();
    bool isPreparingExit() const;

private:
    AppStatusInfo() = default;

    std::atomic<bool> m_preparingExit{false};
};
