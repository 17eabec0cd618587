#pragma once

#include "InitialItem.h"

// Start-up item: prepares the QML engine on the main thread.
class EngineInitialItem final : public InitialItem
{
public:
    int Init(QApplication *app, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *sync) override;
};
