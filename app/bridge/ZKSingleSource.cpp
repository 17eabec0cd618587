#include "ZKSingleSource.h"

ZKSingleSource::ZKSingleSource(std::shared_ptr<ZKProfile> profile, const char *path)
    : ZKSource(profile, openProducer(profile, path))
{
}

ZKSingleSource::ZKSingleSource(std::shared_ptr<ZKProfile> profile, mlt_producer producer)
    : ZKSource(std::move(profile), std::make_shared<Mlt::Producer>(producer))
{
}

ZKSingleSource::~ZKSingleSource() = default;
