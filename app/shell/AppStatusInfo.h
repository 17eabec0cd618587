#pragma once

#include <atomic>

// Process-wide application status that long-running work polls: once the application starts
// to quit or restart, work that is about to begin is skipped or its results dropped. Any
// thread may read it at any time without a lock.
class AppStatusInfo
{
public:
    static AppStatusInfo *getInstance();

    // Permanent for the process: once the application starts to quit it never stops quitting;
    // the process either ends or is replaced by a new one.
    void setPreparingExit();
    bool isPreparingExit() const;

private:
    constexpr AppStatusInfo() = default;

    std::atomic<bool> m_preparingExit{false};

    static AppStatusInfo s_instance;
};
