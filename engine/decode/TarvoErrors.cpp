#include "TarvoErrors.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

int tarvo_error_from_av(int averror)
{
    if (averror >= 0)
        return averror;
    // Local errno values that FFmpeg wraps with AVERROR(); everything else is FFmpeg's own tag.
    switch (AVUNERROR(averror)) {
    case EIO: return TARVO_EIO;
    case EBADF: return TARVO_EBADF;
    case ENOMEM: return TARVO_ENOMEM;
    case EACCES: return TARVO_EACCES;
    case ENOENT: return TARVO_EMISSING;
    case EBUSY: return TARVO_EBUSY;
    case EINVAL: return TARVO_EINVAL;
    case EAGAIN: return TARVO_EAGAIN;
    case ENOTSUP: return TARVO_ENOTSUP;
    case ENOSYS: return TARVO_ENOSYS;
    default: return averror;
    }
}
