// The holder of the GL context provider; see GLFactory.h.

#include "GLFactory.h"

IGLContextProvider **GLFactory::get_instance()
{
    static IGLContextProvider **holder = new IGLContextProvider *(nullptr); // never destroyed
    return holder;
}
