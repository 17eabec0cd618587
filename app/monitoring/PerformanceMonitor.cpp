#include "PerformanceMonitor.h"

PerformanceMonitor::PerformanceMonitor(QObject *parent)
    : QObject(parent)
{
}
