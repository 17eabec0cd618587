#pragma once

#include "InitialItem.h"

// Start-up item: sets crash reporting up on the global thread pool.
class SentryInitialItem final : public InitialItem
{
public:
    int Init(QApplication *app, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *sync) override;
};
