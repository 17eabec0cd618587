// What the adaptor tests share: the engine as start-up leaves it (factory, GL provider, texture
// pool), a capture of the decode layer's log lines, a producer with its speed-curve object, and
// clips whose sound is known sample by sample.
#ifndef ENGINE_DECODE_TESTS_ADAPTORS_ADAPTOR_TEST_SUPPORT_H
#define ENGINE_DECODE_TESTS_ADAPTORS_ADAPTOR_TEST_SUPPORT_H

#include "TestEngine.h"
#include "mlt_types.h"

#include <cstdint>
#include <memory>
#include <string>

class Timeremapping;


// A producer over the given profile settings, with an empty speed-curve object stored as the
// engine's producers store it.
class TestProducer
{
public:
    // frameTicks: ticks per frame (1000 is 30 fps, 1001 is 29.97 fps).
    explicit TestProducer(int frameTicks = 1000, int frequency = 48000, int channels = 2);
    ~TestProducer();
    TestProducer(const TestProducer&) = delete;
    TestProducer& operator=(const TestProducer&) = delete;

    mlt_producer producer() const { return producer_; }
    mlt_profile profile() const { return profile_; }
    mlt_properties properties() const;
    const std::shared_ptr<Timeremapping>& remapping() const { return remapping_; }
    // A constant speed through the producer's "speed" and its speed curve.
    void setSpeed(double speed);

private:
    mlt_profile profile_ = nullptr;
    mlt_producer producer_ = nullptr;
    std::shared_ptr<Timeremapping> remapping_;
};

// The known sample of a PCM clip at a sample index and channel.
int16_t pcmSample(int64_t index, int channel);
// A QuickTime file with one signed 16-bit PCM track of pcmSample values (and, with video, a
// 30 fps H.264 video track first). Empty on success, else what went wrong.
std::string writePcmClip(const std::string& path, int sampleRate, int channels, int64_t samples);
// The path of a PCM clip written once per program: 48000 Hz stereo, 4 s.
std::string pcmClip();

#endif
