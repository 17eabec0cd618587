// What the file and buffer contexts share: the file ID (a fresh tarvo::GenUUID() unless the
// source proposes one), an empty URL and the size measured by seeking.
#ifndef ENGINE_DECODE_INPUT_IO_CONTEXT_BASE_H
#define ENGINE_DECODE_INPUT_IO_CONTEXT_BASE_H

#include "IOContext.h"

namespace tarvo {

class IOContextBase : public IOContext
{
public:
    IOContextBase();

    std::string GetUrl() const override;
    // Seeks to the end and back: the position is unchanged afterwards. A negative position is
    // returned as it is; a failed seek gives -EIO.
    int64_t Size() override;
    std::string GetFileID() override;
    void SetFileID(const std::string& fileId) override;

private:
    std::string fileId_;
};

} // namespace tarvo

#endif
