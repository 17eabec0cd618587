// What the audio and video heads of a reading chain share: the link they read through, the
// producer whose speed curve and time segments map engine positions to source times, and the
// producer's profile.
#ifndef ENGINE_DECODE_ADAPTORS_READER_FILTER_TIME_REMAPPING_BASE_H
#define ENGINE_DECODE_ADAPTORS_READER_FILTER_TIME_REMAPPING_BASE_H

#include "base/Bundle.h"
#include "base/TarvoRational.h"
#include "mlt_types.h"

#include <cstdint>
#include <memory>

class DefaultFrameUtil;
class ReaderFilterBase;
class Timeremapping;

class ReaderFilterTimeRemappingBase
{
public:
    ReaderFilterTimeRemappingBase(const ReaderFilterTimeRemappingBase&) = delete;
    ReaderFilterTimeRemappingBase& operator=(const ReaderFilterTimeRemappingBase&) = delete;

protected:
    // Engine positions and source times count this many ticks a second.
    static constexpr int32_t kTicksPerSecond = 30000;

    ReaderFilterTimeRemappingBase(tarvo::Bundle* config, const std::shared_ptr<ReaderFilterBase>& source,
                                  const std::shared_ptr<DefaultFrameUtil>& util, mlt_producer producer);
    ~ReaderFilterTimeRemappingBase();

    // The source time of an engine position and (when asked) the index of its time segment.
    TarvoRational sourceTime(int64_t position, int32_t* segmentIndex) const;

    std::shared_ptr<ReaderFilterBase> source_;
    std::shared_ptr<DefaultFrameUtil> defaultFrameUtil_;
    std::shared_ptr<Timeremapping> timeRemapping_;
    mlt_producer producer_;
    mlt_properties producerProperties_;
    mlt_profile profile_;
    mlt_properties profileProperties_;
    tarvo::Bundle* config_;
};

#endif
