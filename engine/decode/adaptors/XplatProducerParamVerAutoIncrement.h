// The version of a producer's speed parameters: raised on every change of its "speed", shared
// with its audio adaptor (configuration key "param_ver"), which seeks when the version it read
// from no longer holds.
#ifndef ENGINE_DECODE_ADAPTORS_XPLAT_PRODUCER_PARAM_VER_AUTO_INCREMENT_H
#define ENGINE_DECODE_ADAPTORS_XPLAT_PRODUCER_PARAM_VER_AUTO_INCREMENT_H

#include <atomic>
#include <cstdint>

class XplatProducerParamVerAutoIncrement
{
public:
    // The new value.
    int64_t increment() { return ++counter_; }
    int64_t value() const { return counter_.load(); }

private:
    std::atomic<int64_t> counter_{0};
};

#endif
