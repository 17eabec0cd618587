#include "TarvoRationalRange.h"

extern "C" {

TarvoRationalRange tarvo_rationalrange_make(TarvoRational start, TarvoRational duration)
{
    return TarvoRationalRange{start, duration};
}

TarvoRational tarvo_rationalrange_get_end(TarvoRationalRange range)
{
    return tarvo_rational_add(range.start, range.duration);
}

} // extern "C"
