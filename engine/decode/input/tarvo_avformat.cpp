#include "tarvo_avformat.h"

#include "FFConcatList.h"
#include "IOContext.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr int kListBufferSize = 4096;

// The in-memory ffconcat list that FFmpeg reads through the callbacks below.
struct ConcatListReader
{
    uint8_t* text;
    int64_t size;
    int64_t position;
};

void freeReader(ConcatListReader* reader)
{
    if (reader == nullptr)
        return;
    av_free(reader->text);
    av_free(reader);
}

void freeIOContext(AVIOContext** io)
{
    if (*io == nullptr)
        return;
    freeReader(static_cast<ConcatListReader*>((*io)->opaque));
    (*io)->opaque = nullptr;
    av_freep(&(*io)->buffer);
    avio_context_free(io);
}

} // namespace

extern "C" {

static int Tarvo_AVIO_ReadCallback(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<ConcatListReader*>(opaque);
    if (reader == nullptr || reader->position >= reader->size || size <= 0)
        return AVERROR_EOF;
    const int64_t count = std::min<int64_t>(size, reader->size - reader->position);
    std::memcpy(buffer, reader->text + reader->position, size_t(count));
    reader->position += count;
    return int(count);
}

static int64_t Tarvo_AVIO_SeekCallback(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<ConcatListReader*>(opaque);
    if (reader == nullptr)
        return -1;
    if (whence & AVSEEK_SIZE)
        return reader->size;
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = reader->position + offset; break;
    case SEEK_END: target = reader->size + offset; break;
    default: return -1;
    }
    if (target < 0 || target > reader->size)
        return -1;
    reader->position = target;
    return target;
}

} // extern "C"

namespace {

// Sets up the memory reader on the format context; 0 or AVERROR(ENOMEM), with nothing left
// allocated on failure.
int installListReader(AVFormatContext* context, const char* text, size_t length)
{
    auto* reader = static_cast<ConcatListReader*>(av_mallocz(sizeof(ConcatListReader)));
    uint8_t* copy = static_cast<uint8_t*>(av_malloc(std::max<size_t>(length, 1)));
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kListBufferSize));
    AVIOContext* io = nullptr;
    if (reader != nullptr && copy != nullptr && buffer != nullptr)
        io = avio_alloc_context(buffer, kListBufferSize, 0, reader, Tarvo_AVIO_ReadCallback, nullptr,
                                Tarvo_AVIO_SeekCallback);
    if (io == nullptr) {
        av_free(buffer);
        av_free(copy);
        av_free(reader);
        return AVERROR(ENOMEM);
    }
    std::memcpy(copy, text, length);
    reader->text = copy;
    reader->size = int64_t(length);
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    return 0;
}

int openConcatList(AVFormatContext** context, const char* list, const AVInputFormat* format,
                   AVDictionary** dictionary)
{
    const size_t length = std::strlen(list);
    // The concatenation reader runs without its path checks, so it only ever sees a list of
    // the exact form the engine writes.
    if (!tarvo::FFConcatList::addReaderOptions(std::string(list, length), dictionary)) {
        avformat_free_context(*context);
        *context = nullptr;
        return AVERROR_INVALIDDATA;
    }
    if (*context == nullptr && (*context = avformat_alloc_context()) == nullptr)
        return AVERROR(ENOMEM);
    if (installListReader(*context, list, length) != 0) {
        avformat_free_context(*context);
        *context = nullptr;
        return AVERROR(ENOMEM);
    }
    AVIOContext* io = (*context)->pb;
    const int result = avformat_open_input(context, nullptr, format, dictionary);
    if (result < 0)
        freeIOContext(&io); // FFmpeg has freed the format context and cleared *context
    return result;
}

} // namespace

extern "C" int tarvo_avformat_open_input(AVFormatContext** context, const char* url, const AVInputFormat* format,
                                         AVDictionary** options)
{
    if (context == nullptr)
        return AVERROR(EINVAL);
    AVDictionary* local = nullptr;
    AVDictionary** dictionary = options != nullptr ? options : &local;
    av_dict_set_int(dictionary, "forceConcat", 1, 0);
    int result = 0;
    if (!tarvo::IOContext::IsConcatUrl(url))
        result = avformat_open_input(context, url, format, dictionary);
    else
        result = openConcatList(context, url + tarvo::IOContext::kConcatPrefixLength, format, dictionary);
    av_dict_free(&local);
    return result;
}

extern "C" void tarvo_avformat_close_input(AVFormatContext** context)
{
    if (context == nullptr || *context == nullptr)
        return;
    AVFormatContext* format = *context;
    if (format->pb != nullptr && (format->flags & AVFMT_FLAG_CUSTOM_IO) &&
        format->pb->seek == Tarvo_AVIO_SeekCallback) {
        AVIOContext* io = format->pb;
        freeIOContext(&io);
        format->pb = nullptr;
    }
    avformat_close_input(context);
}

extern "C" int avformat_is_mov(AVFormatContext* context)
{
    if (context == nullptr || context->iformat == nullptr || context->iformat->name == nullptr)
        return 0;
    return std::strncmp(context->iformat->name, "mov", 3) == 0 ? 1 : 0;
}
