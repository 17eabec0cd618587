#include "GlobalSignal.h"

#include <mutex>

GlobalSignal *GlobalSignal::getInstance()
{
    static std::once_flag once;
    static GlobalSignal *instance = nullptr;
    std::call_once(once, [] { instance = new GlobalSignal(); });
    return instance;
}
