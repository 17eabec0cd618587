#pragma once

#include "ZKSourceBase.h"

// The engine side of a video with extra audio streams: the main producer (audio stream 0) and one
// producer per extra audio item of the file, in the items' order; the position in that list is
// the audio index of the per-stream volume and mute. An embedded stream gets a producer on the
// same file without video; a separate audio file gets a plain producer of its own.
class ZKMultiSource : public ZKSourceBase
{
public:
    ZKMultiSource(std::shared_ptr<ZKProfile> profile, const char *path);
    ~ZKMultiSource() override;

    void printInfo() const override;
    // Element 0; empty, with an error line, when there are no producers.
    ProducerPtr getMainProducer() const override;
    std::vector<ProducerPtr> getAllProducer() const override;
    // "video_off" reaches the main producer only: the extra producers must stay without video.
    int set(const char *name, int value) override;
    using ZKSourceBase::set;

private:
    void openProducers(const std::shared_ptr<ZKProfile> &profile, const char *path);

    std::vector<ProducerPtr> _vecProducer;
};
