// The byte-stream source of every demuxer of the decode stack. The decode layer never hands a
// file name straight to FFmpeg: it reads through one of these, which also carries the file ID
// under which everything learned about the source is cached.
//
// Contexts are created unopened and always held by std::shared_ptr. One context serves one
// reader at a time; a reader on another thread takes a Fork(). Failures are negative return
// values (the decode layer's codes of TarvoErrors.h, or FFmpeg's AVERROR_EOF); nothing throws.
#ifndef ENGINE_DECODE_INPUT_IO_CONTEXT_H
#define ENGINE_DECODE_INPUT_IO_CONTEXT_H

#include <cstdint>
#include <memory>
#include <string>

namespace tarvo {

class IOContext
{
public:
    enum Type
    {
        kTypeFile = 1,
        kTypeBuffer = 2, // remote or in-memory
        kTypeUrlOnly = 3
    };

    // Prefix of a URL that carries an ffconcat list instead of a path.
    static constexpr const char* kConcatPrefix = "fileConcat:";
    static constexpr size_t kConcatPrefixLength = 11;

    virtual ~IOContext() = default;

    virtual int GetType() const = 0;
    virtual std::string GetUrl() const = 0;
    // 0 or a negative code.
    virtual int Open(bool write) = 0;
    // Bytes read, 0, or a negative code.
    virtual int64_t Read(void* buffer, int64_t length) = 0;
    // whence 0 from the start, 1 from the current position, 2 from the end.
    virtual int Seek(int64_t offset, int whence) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;
    virtual int64_t Write(const void* data, int64_t length) = 0;
    // 0 when there is no error.
    virtual int Error() = 0;
    // Non-zero at the end.
    virtual int Eof() = 0;
    virtual int Close() = 0;
    // A new, unopened context on the same source with its own position.
    virtual std::shared_ptr<IOContext> Fork() = 0;
    virtual std::string GetFileID() = 0;
    virtual void SetFileID(const std::string& fileId) = 0;

    // "fileConcat:<list>" gives an in-memory context over the list (its URL is the whole URL);
    // anything else a file context on the path. Not opened.
    static std::shared_ptr<IOContext> CreateIOContext(const std::string& url);
    // Whether the URL carries an ffconcat list (the prefix compared over its eleven characters).
    static bool IsConcatUrl(const char* url);
};

} // namespace tarvo

#endif
