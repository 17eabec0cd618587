#include "GlobalSignal.h"

GlobalSignal *GlobalSignal::getInstance()
{
    static GlobalSignal *instance = new GlobalSignal();
    return instance;
}
