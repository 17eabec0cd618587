#include "AppStatusInfo.h"

// Constant-initialised, so it is usable from any static initialiser or thread before main().
constinit AppStatusInfo AppStatusInfo::s_instance;

AppStatusInfo *AppStatusInfo::getInstance()
{
    return &s_instance;
}

void AppStatusInfo::setPreparingExit()
{
    m_preparingExit.store(true, std::memory_order_seq_cst);
}

bool AppStatusInfo::isPreparingExit() const
{
    return m_preparingExit.load(std::memory_order_seq_cst);
}
