#pragma once

#include "GlobalSignalBase.h"

// The one signal bus of the process.
class GlobalSignal : public GlobalSignalBase
{
    Q_OBJECT

public:
    static GlobalSignal *getInstance();

private:
    GlobalSignal() = default;
};
