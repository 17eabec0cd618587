/*
 * mlt_log.h -- the engine log: one process-wide callback and level.
 */
#ifndef MLT_LOG_H
#define MLT_LOG_H

#include "mlt_types.h"

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MLT_LOG_FATAL 8
#define MLT_LOG_ERROR 16
#define MLT_LOG_WARNING 24
#define MLT_LOG_INFO 32
#define MLT_LOG_VERBOSE 40
#define MLT_LOG_DEBUG 48

/* object is read as a bag when given; a callback decides itself which levels it writes. */
typedef void (*mlt_log_callback)(void *object, int level, const char *format, va_list arguments);

#ifdef __GNUC__
#define MLT_LOG_PRINTF_CHECK(f, a) __attribute__((format(printf, f, a)))
#else
#define MLT_LOG_PRINTF_CHECK(f, a)
#endif

extern void mlt_log(void *object, int level, const char *format, ...) MLT_LOG_PRINTF_CHECK(3, 4);
extern void mlt_vlog(void *object, int level, const char *format, va_list arguments);
extern int mlt_log_get_level(void);
extern void mlt_log_set_level(int level);
extern void mlt_log_set_callback(mlt_log_callback callback);
/* 0 selects the system log, any other value the log file. */
extern void mlt_log_set_output(int kind);

/* Microseconds since the epoch; the difference form also moves *start to now. */
extern int64_t mlt_log_timings_now(void);
extern int64_t mlt_log_timings_difference(int64_t *start);

#ifdef __cplusplus
}
#endif

#endif
