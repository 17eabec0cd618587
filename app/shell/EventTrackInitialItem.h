#pragma once

#include "InitialItem.h"

// Start-up item: sets usage analytics up on the main thread.
class EventTrackInitialItem final : public InitialItem
{
public:
    int Init(QApplication *app, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *sync) override;
};
