#pragma once

#include <QObject>

// The usage-analytics entry point of the program.
class EventTracker : public QObject
{
    Q_OBJECT

public:
    static EventTracker *getInstance();

    void initSDK();

private:
    EventTracker() = default;
};
