// The head of an audio chain: for each requested engine position exactly one engine frame of
// sound. Decoded samples pass unchanged at speed 1, go through the tempo changer at other speeds
// and become silence when the speed is nearly 0; gaps are filled with zeros, so the sample count
// always follows mlt_sample_calculator.
#ifndef ENGINE_DECODE_ADAPTORS_READER_FILTER_AUDIO_TIME_REMAPPING_H
#define ENGINE_DECODE_ADAPTORS_READER_FILTER_AUDIO_TIME_REMAPPING_H

#include "base/BufferFifo.h"
#include "ReaderFilterTimeRemappingBase.h"

#include "base/Bundle.h"
#include "base/TarvoRational.h"
#include "mlt_types.h"

#include <cstdint>
#include <memory>

class DefaultFrameUtil;
class MltFrameAudioBuffer;
class ReaderFilterBase;
class TarvoFrameBase;
struct MltAudioStreamFormat;
struct SoundTouchContext;

class ReaderFilterAudioTimeRemapping : public ReaderFilterTimeRemappingBase
{
public:
    ReaderFilterAudioTimeRemapping(tarvo::Bundle* config, const std::shared_ptr<ReaderFilterBase>& source,
                                   const std::shared_ptr<DefaultFrameUtil>& util,
                                   const std::shared_ptr<MltAudioStreamFormat>& format, mlt_producer producer);
    ~ReaderFilterAudioTimeRemapping();
    ReaderFilterAudioTimeRemapping(const ReaderFilterAudioTimeRemapping&) = delete;
    ReaderFilterAudioTimeRemapping& operator=(const ReaderFilterAudioTimeRemapping&) = delete;

    TarvoRational getRemappingTimestamp(int64_t position) const;
    // Positions the source at the position's source time. Sound decoded or stretched for the
    // old position is dropped, so the next request starts exactly there.
    int32_t seek(int64_t position, int64_t tolerance, int64_t flags);
    std::shared_ptr<MltFrameAudioBuffer> getSeekFrame(int64_t position, int64_t tolerance, int64_t flags);
    // One engine frame of sound in the profile's format, rate and channel count.
    std::shared_ptr<MltFrameAudioBuffer> getNextFrame(int64_t position, int64_t flags);
    // Reads the source until the byte queue holds bytes; how many (at most bytes) can be taken.
    int32_t fillAudioBuffer(int32_t bytes);
    // Closes the tempo changer and empties the byte queue.
    void clear();

private:
    struct Output
    {
        mlt_audio_format format;
        int32_t frequency;
        int32_t channels;
        int32_t samples;
    };

    Output outputFor(int64_t position) const;
    void openStretcher(int32_t channels, double speed);
    void closeStretcher();
    // Appends one decoded frame's samples; false when the frame cannot be used.
    bool appendFrame(const std::shared_ptr<TarvoFrameBase>& frame);
    void readStretched(uint8_t* buffer, int32_t total, double speed);
    void readPlain(uint8_t* buffer, int32_t total);

    std::shared_ptr<MltAudioStreamFormat> format_;
    bool stretching_ = false;
    SoundTouchContext* stretcher_ = nullptr;
    int32_t currentSegmentId_ = -1000000000;
    tarvo::BufferFifo byteFifo_;
    bool sourceEnded_ = false;
};

#endif
