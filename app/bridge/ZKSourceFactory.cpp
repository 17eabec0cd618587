#include "ZKSourceFactory.h"

#include "VideoInfoUtils.h"
#include "ZKMultiSource.h"
#include "ZKSingleSource.h"

std::shared_ptr<ZKSource> ZKSourceFactory::create(std::shared_ptr<ZKProfile> profile, const char *path,
                                                  int extraAudioCount)
{
    if (extraAudioCount == -1)
        extraAudioCount = int(VideoInfoUtils::getVideoExtraAudioInfo(QString::fromUtf8(path)).size());
    std::shared_ptr<ZKSource> source;
    if (extraAudioCount <= 0)
        source = std::make_shared<ZKSingleSource>(std::move(profile), path);
    else
        source = std::make_shared<ZKMultiSource>(std::move(profile), path);
    source->init();
    return source;
}

std::shared_ptr<ZKSource> ZKSourceFactory::create(std::shared_ptr<ZKProfile> profile, mlt_producer producer)
{
    auto source = std::make_shared<ZKSingleSource>(std::move(profile), producer);
    source->init();
    return source;
}
