#pragma once

#include <QObject>

// The program's side of the engine's preview consumer. Its playback signals come from the
// engine's threads; listeners on the main thread receive them queued.
class ZKConsumer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // role 1 is a seek that the user started.
    void seekChanged(int role, int accurate);
    void frameShowed(qlonglong position, bool isSeeking);
    void consumerFrameRenderCost(double spendTime);
};
