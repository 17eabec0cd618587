/*
 * TarvoLogForwarder.h -- routes the base library's log lines into the engine log, so a host
 * that installed an engine log callback sees both in one place.
 */
#ifndef MLT_INTERNAL_TARVO_LOG_FORWARDER_H
#define MLT_INTERNAL_TARVO_LOG_FORWARDER_H

#include <cstdarg>

namespace mlt::internal {

// The engine level of a base-library level: 2 verbose to 7 fatal become 48 debug down to
// 8 fatal (64 - 8 x level); 1 "default" and every unknown level become 40 verbose.
int engineLevelOfTarvoLevel(int level);

// A base-library log callback: hands the line to the engine log with no object, at the engine
// level of its level. The tag is dropped. Safe on any thread.
void forwardTarvoLog(int level, const char *tag, const char *format, va_list arguments);

} // namespace mlt::internal

#endif
