#include "MP4BoxFileStream.h"

namespace Mlt {

namespace {

int64_t MeasureSize(FILE* file)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    int64_t size = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

} // namespace

MP4BoxFileStream::MP4BoxFileStream(const std::string& path, int mode)
{
    if (mode == kReadMode) {
        file_ = fopen(path.c_str(), "rb");
        if (file_)
            size_ = MeasureSize(file_);
    } else if (mode == kReadWriteMode) {
        FILE* probe = fopen(path.c_str(), "rb");
        if (!probe)
            return;
        size_ = MeasureSize(probe);
        fclose(probe);
        file_ = fopen(path.c_str(), "rb+");
    }
    if (!file_ || size_ < 0) {
        if (file_)
            fclose(file_);
        file_ = nullptr;
        size_ = -1;
    }
}

MP4BoxFileStream::~MP4BoxFileStream()
{
    if (file_)
        fclose(file_);
}

int MP4BoxFileStream::Close()
{
    if (!file_)
        return -1;
    bool flushed = fflush(file_) == 0 && !ferror(file_);
    bool closed = fclose(file_) == 0;
    file_ = nullptr;
    size_ = -1;
    return flushed && closed ? 0 : -1;
}

void MP4BoxFileStream::Turn(Direction direction)
{
    if (direction_ != Direction::None && direction_ != direction)
        fseeko(file_, 0, SEEK_CUR);
    direction_ = direction;
}

int64_t MP4BoxFileStream::GetSize()
{
    return file_ ? size_ : -1;
}

int MP4BoxFileStream::OnRead(uint8_t* buffer, int count)
{
    if (!file_ || count < 0)
        return -1;
    Turn(Direction::Reading);
    return static_cast<int>(fread(buffer, 1, static_cast<size_t>(count), file_));
}

int MP4BoxFileStream::OnWrite(const uint8_t* data, int count)
{
    if (!file_ || count < 0)
        return -1;
    Turn(Direction::Writing);
    return static_cast<int>(fwrite(data, 1, static_cast<size_t>(count), file_));
}

int64_t MP4BoxFileStream::OnTell()
{
    return file_ ? ftello(file_) : -1;
}

int MP4BoxFileStream::OnSeek(int64_t offset)
{
    if (!file_ || fseeko(file_, offset, SEEK_SET) != 0)
        return -1;
    direction_ = Direction::None;
    return 0;
}

} // namespace Mlt
