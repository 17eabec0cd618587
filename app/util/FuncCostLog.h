#pragma once

#include <QByteArray>
#include <QElapsedTimer>

// Times the scope it lives in: when the scope ends, however it is left, one info line of
// "[FuncCostLog]", the label, the elapsed milliseconds and "ms" goes to the program's log.
class FuncCostLog
{
public:
    // The label names the timed operation, e.g. the source file's name, ":" and the function's.
    explicit FuncCostLog(const char *label);
    ~FuncCostLog();

    FuncCostLog(const FuncCostLog &) = delete;
    FuncCostLog &operator=(const FuncCostLog &) = delete;

private:
    QByteArray m_label;
    QElapsedTimer m_timer;
};
