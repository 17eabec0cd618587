#pragma once

#include "GlobalSignalBase.h"

// The class of the one signal bus of the process. It adds nothing to its base and has no
// meta-object of its own, so QML and the meta-object system see a GlobalSignalBase.
class GlobalSignal : public GlobalSignalBase
{
public:
    // Created by the first call (start-up makes it on the main thread) and never destroyed;
    // concurrent first calls get the same object.
    static GlobalSignal *getInstance();

private:
    GlobalSignal() = default;
};
