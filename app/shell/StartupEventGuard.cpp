#include "StartupEventGuard.h"

#include "BusinessLogger.h"

StartupEventGuard::StartupEventGuard(BusinessLog::Events event)
    : m_event(event)
{
}

StartupEventGuard::~StartupEventGuard()
{
    BusinessLogger::log(BusinessLog::Stream::APP_LAUNCH, m_event, QString(), -1);
}
