#pragma once

#include "BusinessLog.h"

// Writes one start-up business event, stamped with the time it is written, when the scope that
// owns the guard is left by any path.
class StartupEventGuard
{
public:
    explicit StartupEventGuard(BusinessLog::Events event);
    ~StartupEventGuard();

    StartupEventGuard(const StartupEventGuard &) = delete;
    StartupEventGuard &operator=(const StartupEventGuard &) = delete;

private:
    const BusinessLog::Events m_event;
};
