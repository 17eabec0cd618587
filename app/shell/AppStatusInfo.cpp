#include "AppStatusInfo.h"

AppStatusInfo *AppStatusInfo::getInstance()
{
    static AppStatusInfo *instance = new AppStatusInfo();
    return instance;
}

void AppStatusInfo::setPreparingExit()
{
    m_preparingExit.store(true);
}

bool AppStatusInfo::isPreparingExit() const
{
    return m_preparingExit.load();
}
