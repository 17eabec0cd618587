#include "FuncCostLog.h"

#include "StreamLogger.h"

FuncCostLog::FuncCostLog(const char *label)
    : m_label(label)
{
    m_timer.start();
}

FuncCostLog::~FuncCostLog()
{
    pc_editor::InfoLogger() << "[FuncCostLog]" << m_label.constData() << m_timer.elapsed() << "ms";
}
