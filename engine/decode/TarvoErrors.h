#pragma once
// Failure codes of the decode layer. They keep the numbers the engine's callers and stored
// diagnostics have always seen (negated errno values as Darwin numbers them), whatever the
// errno numbering of the machine, so they are fixed here instead of taken from <errno.h>.
// FFmpeg results are translated once, at the boundary, by tarvo_error_from_av().

#ifdef __cplusplus
extern "C" {
#endif

enum TarvoError {
    TARVO_OK = 0,
    TARVO_EIO = -5,             /* read or write failed */
    TARVO_EBADF = -9,           /* no open source or handle */
    TARVO_ENOMEM = -12,         /* allocation failed */
    TARVO_EACCES = -13,         /* permission denied */
    TARVO_EMISSING = -14,       /* missing demuxer, decoder or prerequisite */
    TARVO_EBUSY = -16,          /* busy or in the wrong state */
    TARVO_EINVAL = -22,         /* invalid argument or state */
    TARVO_EAGAIN = -35,         /* try again */
    TARVO_ENOTSUP = -45,        /* not supported */
    TARVO_ENOSYS = -78          /* not implemented */
};

/* Maps an FFmpeg result onto the codes above: errno-based FFmpeg codes become their Darwin
 * numbers, FFmpeg's own tagged codes (end of file, invalid data, exit, ...) pass unchanged,
 * results >= 0 pass unchanged. */
int tarvo_error_from_av(int averror);

#ifdef __cplusplus
}
#endif
