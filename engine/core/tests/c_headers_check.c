/* Compiled as C11 with -pedantic -Werror: keeps the public headers usable from C. */
#include "mlt.h"
#include "base/tarvo_log.h"
#include "base/TarvoRational.h"
#include "base/TarvoRationalRange.h"

int engine_core_c_headers_check(void);
int engine_core_c_headers_check(void)
{
    mlt_rect rect = {0, 0, 0, 0, 0};
    mlt_position position = MLT_TICKS_PER_SECOND;
    return (int) rect.x + (int) (position / MLT_TICKS_PER_SECOND);
}
