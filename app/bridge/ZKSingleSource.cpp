#include "ZKSingleSource.h"

ZKSingleSource::ZKSingleSource(std::shared_ptr<ZKProfile> profile, const char *path)
    : ZKSourceBase(profile)
    , m_producer(openProducer(profile, path))
{
}

ZKSingleSource::ZKSingleSource(std::shared_ptr<ZKProfile> profile, mlt_producer producer)
    : ZKSourceBase(std::move(profile))
    , m_producer(std::make_shared<Mlt::Producer>(producer))
{
}

ZKSingleSource::~ZKSingleSource() = default;

ZKSource::ProducerPtr ZKSingleSource::getMainProducer() const
{
    return m_producer;
}

std::vector<ZKSource::ProducerPtr> ZKSingleSource::getAllProducer() const
{
    return {m_producer};
}
