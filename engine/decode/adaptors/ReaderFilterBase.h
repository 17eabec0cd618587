// One link of the chain an adaptor reads through: the frame-reading half of the reader
// interface. Source filters sit on a stream reader; time-remapping filters on a source. Links
// are used on their adaptor's worker thread only.
//
// Every link keeps the adaptor's configuration bundle; `flags` are the engine frame's seek
// flags, handed down to the reader unchanged.
#ifndef ENGINE_DECODE_ADAPTORS_READER_FILTER_BASE_H
#define ENGINE_DECODE_ADAPTORS_READER_FILTER_BASE_H

#include "base/Bundle.h"
#include "base/TarvoRational.h"

#include <cstdint>
#include <memory>

class TarvoFrameBase;

class ReaderFilterBase
{
public:
    explicit ReaderFilterBase(tarvo::Bundle* config) : config_(config) {}
    virtual ~ReaderFilterBase() = default;
    ReaderFilterBase(const ReaderFilterBase&) = delete;
    ReaderFilterBase& operator=(const ReaderFilterBase&) = delete;

    virtual int32_t seek(TarvoRational target, TarvoRational tolerance, int64_t flags) = 0;
    // The frame at the target after positioning there.
    virtual std::shared_ptr<TarvoFrameBase> getSeekFrame(TarvoRational target, TarvoRational tolerance,
                                                         int64_t flags) = 0;
    // The next frame in stream order.
    virtual std::shared_ptr<TarvoFrameBase> getNextFrame(int64_t flags) = 0;
    // The frame at the target, reading forward.
    virtual std::shared_ptr<TarvoFrameBase> getNextFrame(TarvoRational target, TarvoRational tolerance,
                                                         int64_t flags) = 0;
    // Converts a decoded frame into target (render 0: only releases it).
    virtual int32_t finalizeFrame(const std::shared_ptr<TarvoFrameBase>& decoded,
                                  const std::shared_ptr<TarvoFrameBase>& target, int32_t render) = 0;
    virtual bool isEOF() = 0;

protected:
    tarvo::Bundle* config_;
};

#endif
