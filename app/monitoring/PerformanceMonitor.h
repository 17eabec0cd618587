#pragma once

#include <QObject>

// Collects the program's performance statistics for the user interface.
class PerformanceMonitor : public QObject
{
    Q_OBJECT

public:
    explicit PerformanceMonitor(QObject *parent = nullptr);
};
