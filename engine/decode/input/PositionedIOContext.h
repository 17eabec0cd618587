// What the buffer contexts share: they keep the position, the size, the last error and the end
// flag themselves instead of asking a stream, and move within [0, size].
#ifndef ENGINE_DECODE_INPUT_POSITIONED_IO_CONTEXT_H
#define ENGINE_DECODE_INPUT_POSITIONED_IO_CONTEXT_H

#include "IOContextBase.h"

namespace tarvo {

class PositionedIOContext : public IOContextBase
{
public:
    int64_t Tell() override;
    int Error() override;
    int Eof() override;
    // Nothing to release.
    int Close() override;

protected:
    // Back to the start with no error and no end flag, remembering the write flag.
    void Rewind(bool write);
    // The target is clamped to [0, size] and the end flag set when it reaches the size; 0, or
    // -EINVAL (kept as the error) for an unknown whence.
    int MoveTo(int64_t offset, int whence);
    // Sets the end flag from the position after a transfer.
    void NoteEnd();

    int64_t size_ = 0;
    int64_t position_ = 0;
    int error_ = 0;
    int eof_ = 0;
    bool write_ = false;
};

} // namespace tarvo

#endif
