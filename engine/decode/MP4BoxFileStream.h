// An MP4 box stream over a file.
#ifndef ENGINE_DECODE_MP4_BOX_FILE_STREAM_H
#define ENGINE_DECODE_MP4_BOX_FILE_STREAM_H

#include "MP4BoxStream.h"

#include <cstdio>
#include <string>

namespace Mlt {

class MP4BoxFileStream : public MP4BoxStream
{
public:
    static constexpr int kReadMode = 1;
    // An existing file, read and written in place; it is never truncated.
    static constexpr int kReadWriteMode = 2;

    // Any other mode, or a file that cannot be opened, leaves the stream without a file: every
    // operation then fails.
    MP4BoxFileStream(const std::string& path, int mode);
    ~MP4BoxFileStream() override;
    MP4BoxFileStream(const MP4BoxFileStream&) = delete;
    MP4BoxFileStream& operator=(const MP4BoxFileStream&) = delete;

    // The size measured when the file was opened.
    int64_t GetSize() override;
    int OnRead(uint8_t* buffer, int count) override;
    int OnWrite(const uint8_t* data, int count) override;
    int64_t OnTell() override;
    int OnSeek(int64_t offset) override;

    // Closes the file; 0 when everything written has reached it (buffered writes can fail
    // only here), -1 otherwise or when there was no file.
    int Close();

private:
    enum class Direction { None, Reading, Writing };

    // The C library wants a seek between reading and writing the same file.
    void Turn(Direction direction);

    FILE* file_ = nullptr;
    int64_t size_ = -1;
    Direction direction_ = Direction::None;
};

} // namespace Mlt

#endif
