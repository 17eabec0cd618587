#pragma once

#include "ZKProfile.h"

#include "wrappers/MltFilter.h"
#include "wrappers/MltProducer.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// The engine source of one clip: a main producer, and one producer per extra audio stream of
// the file. Properties, range and locks go to all of them; filters go on the main one.
class ZKSource
{
public:
    ZKSource(std::shared_ptr<ZKProfile> profile, std::shared_ptr<Mlt::Producer> mainProducer,
             QList<std::shared_ptr<Mlt::Producer>> audioProducers = {});
    ZKSource(const ZKSource &) = delete;
    ZKSource &operator=(const ZKSource &) = delete;
    virtual ~ZKSource();

    std::shared_ptr<ZKProfile> profile() const { return m_profile; }
    // Null when there is none or it holds no engine producer.
    Mlt::Producer *getMainProducer() const;

    // On every producer; the status of the last one that failed, else 0.
    int set(const char *name, int value);
    int set(const char *name, double value);
    int set(const char *name, const char *value);
    int set(const char *name, std::int64_t value);
    void set_in_and_out(qint64 in, qint64 out);
    void setOriginalSourcePath(const QString &path);

    // The main producer's "_length"; 0, with an error line, without one.
    qint64 totalLength() const;
    // The main producer's property; 0 when not set or without a main producer.
    int get_int(const char *name) const;

    // The engine's service lock on every producer; calls must be paired.
    void lock();
    void unlock();
    // On the main producer; the engine's result code, -1 without a main producer.
    int attach(Mlt::Filter &filter);

private:
    // The producers that hold an engine producer, the main one first.
    QList<Mlt::Producer *> producers() const;
    template <typename Value>
    int setOnAll(const char *name, Value value);

    std::shared_ptr<ZKProfile> m_profile;
    std::shared_ptr<Mlt::Producer> m_mainProducer;
    QList<std::shared_ptr<Mlt::Producer>> m_audioProducers;
};
