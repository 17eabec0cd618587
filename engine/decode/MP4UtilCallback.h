// Told on MP4Util's worker thread how an asynchronous write ended.
#ifndef ENGINE_DECODE_MP4_UTIL_CALLBACK_H
#define ENGINE_DECODE_MP4_UTIL_CALLBACK_H

namespace Mlt {

class MP4UtilCallback
{
public:
    // result is what MP4Util::WriteInfoSync returned.
    virtual void OnWriteFailed(int result) = 0;
    virtual void OnWriteSucceeded() = 0;
    virtual ~MP4UtilCallback() = default;
};

} // namespace Mlt

#endif
