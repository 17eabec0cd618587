#pragma once

#include "ZKSource.h"

// The engine side of a video with extra audio streams: the main producer (audio stream 0) and one
// producer per extra stream, in the order the file lists them. An embedded stream gets a producer
// on the same file without video; a separate audio file gets a plain producer of its own.
class ZKMultiSource : public ZKSource
{
public:
    ZKMultiSource(std::shared_ptr<ZKProfile> profile, const char *path);
    ~ZKMultiSource() override;

    // "video_off" reaches the main producer only: the extra producers must stay without video.
    int set(const char *name, int value) override;
    using ZKSource::set;

    void printInfo() const override;

private:
    static ProducerPtr openMain(const std::shared_ptr<ZKProfile> &profile, const char *path);
    // One producer per extra audio item of the file, in the file's order.
    static QList<ProducerPtr> openExtraAudio(const std::shared_ptr<ZKProfile> &profile, const char *path);
};
