#include "DecodeContext.h"

#include <chrono>

double tarvoDecodeClockNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
