#include "ZKSource.h"

#include "StreamLogger.h"

ZKSource::ZKSource(std::shared_ptr<ZKProfile> profile, std::shared_ptr<Mlt::Producer> mainProducer,
                   QList<std::shared_ptr<Mlt::Producer>> audioProducers)
    : m_profile(std::move(profile))
    , m_mainProducer(std::move(mainProducer))
    , m_audioProducers(std::move(audioProducers))
{
}

ZKSource::~ZKSource() = default;

Mlt::Producer *ZKSource::getMainProducer() const
{
    return m_mainProducer && m_mainProducer->get_producer() ? m_mainProducer.get() : nullptr;
}

QList<Mlt::Producer *> ZKSource::producers() const
{
    QList<Mlt::Producer *> all;
    if (Mlt::Producer *main = getMainProducer())
        all.append(main);
    for (const auto &producer : m_audioProducers) {
        if (producer && producer->get_producer())
            all.append(producer.get());
    }
    return all;
}

template <typename Value>
int ZKSource::setOnAll(const char *name, Value value)
{
    int status = 0;
    for (Mlt::Producer *producer : producers()) {
        const int result = producer->set(name, value);
        if (result != 0)
            status = result;
    }
    pc_editor::DebugLogger() << "[ZKSource] set" << name << value;
    return status;
}

int ZKSource::set(const char *name, int value)
{
    return setOnAll(name, value);
}

int ZKSource::set(const char *name, double value)
{
    return setOnAll(name, value);
}

int ZKSource::set(const char *name, const char *value)
{
    return setOnAll(name, value);
}

int ZKSource::set(const char *name, std::int64_t value)
{
    return setOnAll(name, value);
}

void ZKSource::set_in_and_out(qint64 in, qint64 out)
{
    for (Mlt::Producer *producer : producers())
        producer->set_in_and_out(in, out);
}

void ZKSource::setOriginalSourcePath(const QString &path)
{
    if (Mlt::Producer *main = getMainProducer())
        main->set("originalPath", path.toUtf8().constData());
}

qint64 ZKSource::totalLength() const
{
    Mlt::Producer *main = getMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << "[ZKSource] totalLength" << "getMainProducer() returned nullptr";
        return 0;
    }
    return main->get_int64("_length");
}

int ZKSource::get_int(const char *name) const
{
    Mlt::Producer *main = getMainProducer();
    return main ? main->get_int(name) : 0;
}

void ZKSource::lock()
{
    for (Mlt::Producer *producer : producers())
        producer->lock();
}

void ZKSource::unlock()
{
    for (Mlt::Producer *producer : producers())
        producer->unlock();
}

int ZKSource::attach(Mlt::Filter &filter)
{
    Mlt::Producer *main = getMainProducer();
    return main ? main->attach(filter) : -1;
}
