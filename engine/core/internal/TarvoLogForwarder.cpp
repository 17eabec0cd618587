#include "TarvoLogForwarder.h"

#include "base/tarvo_log.h"
#include "mlt_log.h"

namespace mlt::internal {

int engineLevelOfTarvoLevel(int level)
{
    if (level < TARVO_LOG_LEVEL_VERBOSE || level > TARVO_LOG_LEVEL_FATAL)
        return MLT_LOG_VERBOSE;
    return 64 - 8 * level;
}

void forwardTarvoLog(int level, const char *, const char *format, va_list arguments)
{
    mlt_vlog(nullptr, engineLevelOfTarvoLevel(level), format, arguments);
}

} // namespace mlt::internal
