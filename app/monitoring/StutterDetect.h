#pragma once

#include <QObject>

// Detects stutters and freezes of the main thread.
class StutterDetect : public QObject
{
    Q_OBJECT

public:
    static StutterDetect *getInstance();

    void start();

private:
    StutterDetect() = default;
};
