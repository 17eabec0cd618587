/* Compiled as C11 with -pedantic -Werror: keeps the engine's umbrella header usable from C. */
#include "mlt.h"

int engine_startup_c_headers_check(void);
int engine_startup_c_headers_check(void)
{
    return mlt_global_repository() == NULL ? 0 : mlt_register_all_wait();
}
