#pragma once

#include "InitialItem.h"

// Start-up item: registers the engine's services and the program's engine filters on the
// global thread pool.
class MltInitialItem final : public InitialItem
{
public:
    int Init(QApplication *app, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *sync) override;
    int purge() override;

    void registerDeflicker();
};
