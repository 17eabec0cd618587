#include "StutterDetect.h"

StutterDetect *StutterDetect::getInstance()
{
    static StutterDetect *instance = new StutterDetect();
    return instance;
}

void StutterDetect::start()
{
    // The heartbeat and its watching thread come with the monitoring subsystem; until then
    // start-up has nothing to start here.
}
