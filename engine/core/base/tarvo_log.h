/*
 * tarvo_log.h -- the base library's logging front end, callable from C.
 *
 * Every line goes through tarvo_log_c: lines below the minimum level are dropped, the
 * rest are handed to one replaceable callback (by default a coloured line on standard
 * output; the engine swaps in a forwarder into its own log at start-up). A second,
 * unfiltered channel carries crash reports to a crash callback.
 *
 * Callers use the TARVO_LOG* macros so that every line starts with
 * "[Tarvo][instance][module][file:line] " and passes one literal format string.
 */
#ifndef TARVO_LOG_H
#define TARVO_LOG_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TARVO_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define TARVO_PRINTF_FORMAT(format_index, first_argument)
#endif

/* Levels: the default callback prints "UNKNOWN" for any other value. */
enum
{
    TARVO_LOG_LEVEL_DEFAULT = 1,
    TARVO_LOG_LEVEL_VERBOSE = 2,
    TARVO_LOG_LEVEL_DEBUG = 3,
    TARVO_LOG_LEVEL_INFO = 4,
    TARVO_LOG_LEVEL_WARN = 5,
    TARVO_LOG_LEVEL_ERROR = 6,
    TARVO_LOG_LEVEL_FATAL = 7
};

/* Modules named by tarvo_log_module_name; any other value is "Unknown". */
enum
{
    TARVO_LOG_MODULE_GENERAL = 0,
    TARVO_LOG_MODULE_PRODUCER = 1,
    TARVO_LOG_MODULE_CONSUMER = 2,
    TARVO_LOG_MODULE_FILTER = 3,
    TARVO_LOG_MODULE_TRACTOR = 4,
    TARVO_LOG_MODULE_DECODER = 5,
    TARVO_LOG_MODULE_ENCODER = 6,
    TARVO_LOG_MODULE_MUX = 7,
    TARVO_LOG_MODULE_DEMUX = 8,
    TARVO_LOG_MODULE_RENDER = 9
};

/* Callbacks may run on any thread at once; each must be safe for that. */
typedef void (*tarvo_log_callback)(int level, const char* tag, const char* format, va_list args);
typedef void (*tarvo_crash_callback)(int code, const char* format, va_list args);

void tarvo_log_c(int level, const char* tag, const char* format, ...) TARVO_PRINTF_FORMAT(3, 4);
/* Null drops every line. */
void tarvo_log_set_callback(tarvo_log_callback callback);
void tarvo_log_set_loglevel(int level);
int tarvo_log_new_instance(void);
int tarvo_log_get_instance(void);
const char* tarvo_log_module_name(int module);
/* Prints "[LEVEL]message" on standard output, yellow for warnings, red for errors. */
void tarvo_log_default_callback(int level, const char* tag, const char* format, va_list args);

/* Null drops crash reports. */
void tarvo_crash_set_callback(tarvo_crash_callback callback);
void tarvo_crash_c(int code, const char* format, ...) TARVO_PRINTF_FORMAT(2, 3);

#define TARVO_LOG_TAG "tarvo_native"
#define TARVO_LOG_PREFIX "[Tarvo][%d][%s][%s:%d] "

#ifdef __FILE_NAME__
#define TARVO_LOG_FILE __FILE_NAME__
#else
#define TARVO_LOG_FILE __FILE__
#endif

#define TARVO_LOG(level, module, format, ...)                                                    \
    tarvo_log_c((level), TARVO_LOG_TAG, TARVO_LOG_PREFIX format, tarvo_log_get_instance(),      \
                tarvo_log_module_name(module), TARVO_LOG_FILE, __LINE__, ##__VA_ARGS__)
#define TARVO_LOGD(module, format, ...) TARVO_LOG(TARVO_LOG_LEVEL_DEBUG, module, format, ##__VA_ARGS__)
#define TARVO_LOGI(module, format, ...) TARVO_LOG(TARVO_LOG_LEVEL_INFO, module, format, ##__VA_ARGS__)
#define TARVO_LOGW(module, format, ...) TARVO_LOG(TARVO_LOG_LEVEL_WARN, module, format, ##__VA_ARGS__)
#define TARVO_LOGE(module, format, ...) TARVO_LOG(TARVO_LOG_LEVEL_ERROR, module, format, ##__VA_ARGS__)

#ifdef __cplusplus
}
#endif

#endif
