// Lets the MP4 box reader read a source through an input context, so that the demuxer can read
// container tables that FFmpeg does not export. Read-only; the context must be open.
#ifndef ENGINE_DECODE_INPUT_IO_CONTEXT_BOX_STREAM_H
#define ENGINE_DECODE_INPUT_IO_CONTEXT_BOX_STREAM_H

#include "IOContext.h"
#include "MP4BoxStream.h"

namespace tarvo {

class IOContextBoxStream : public Mlt::MP4BoxStream
{
public:
    explicit IOContextBoxStream(std::shared_ptr<IOContext> context);

    int64_t GetSize() override;
    int OnRead(uint8_t* buffer, int count) override;
    // Always -1.
    int OnWrite(const uint8_t* data, int count) override;
    int64_t OnTell() override;
    int OnSeek(int64_t offset) override;

private:
    std::shared_ptr<IOContext> context_;
};

} // namespace tarvo

#endif
