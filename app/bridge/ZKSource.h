#pragma once

#include "IZKSourceEventListener.h"
#include "Vector.h"
#include "ZKProfile.h"

#include "mlt_producer.h"
#include "mlt_types.h"
#include "wrappers/MltFilter.h"
#include "wrappers/MltProducer.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The engine side of one clip: a main producer, which stands on the clip's track, and one
// producer per extra audio stream of the file. Property writes, range, purge, locks and events go
// to all of them; reads and filters go to the main one. The factory makes the concrete kinds
// (ZKSingleSource, ZKMultiSource); this class serves any given list of producers.
class ZKSource
{
public:
    using ProducerPtr = std::shared_ptr<Mlt::Producer>;

    // Null audio producers are dropped.
    ZKSource(std::shared_ptr<ZKProfile> profile, ProducerPtr mainProducer, QList<ProducerPtr> audioProducers = {});
    ZKSource(const ZKSource &) = delete;
    ZKSource &operator=(const ZKSource &) = delete;
    virtual ~ZKSource();

    std::shared_ptr<ZKProfile> profile() const { return m_profile; }

    // Duplicates are kept; removing a listener removes every entry of it (and every expired one).
    void addEventListener(std::weak_ptr<IZKSourceEventListener> listener);
    void removeEventListener(std::weak_ptr<IZKSourceEventListener> listener);

    // The main producer and its engine state; a warning without a valid one.
    virtual void printInfo() const;
    static void printProducerInfo(const ProducerPtr &producer);

    // May hold no engine producer when the file could not be opened.
    virtual ProducerPtr getMainProducer() const;
    // The main producer first.
    virtual std::vector<ProducerPtr> getAllProducer() const;
    // Nothing to prepare beyond construction; the factory calls it before handing a source out.
    virtual bool init();

    // The main producer's "resource".
    QString path() const;
    // The main producer's kind bits; 0, with an error line, without a main producer.
    mlt_producer_subtype sourceType() const;
    mlt_producer_subtype get_subtype() const;
    bool isPhoto() const;
    bool isVideo() const;
    bool isAudio() const;
    bool isText() const;
    // A video with sound.
    bool isHasAudioPresent() const;

    // The main producer's "_length"; 0, with an error line, without a main producer.
    qint64 totalLength() const;

    // Null without a valid main producer.
    mlt_producer get_producer() const;
    mlt_service get_service() const;

    // On every producer, then the listeners hear onInOutChanged; 0 (the engine reports no status).
    int set_in_and_out(qint64 in, qint64 out);
    qint64 get_in() const;
    qint64 get_out() const;
    qint64 get_length() const;

    // On every producer; the status of the last one that refused, else 0.
    int set(const char *name, const char *value);
    virtual int set(const char *name, int value);
    int set(const char *name, std::int64_t value);
    int set(const char *name, double value);

    // Reads of the main producer: null or 0 when the property is absent or there is no producer.
    const char *get(const char *name) const;
    int get_int(const char *name) const;
    std::int64_t get_int64(const char *name) const;
    double get_double(const char *name) const;
    // A copy; empty when absent.
    std::string get_string(const char *name) const;

    void setOriginalSourcePath(const QString &path);
    QString originalSourcePath() const;
    // Written as "x,y" under the main producer's lock; the reads default to (1, 1) and (0, 0).
    void setScale(const Vector &scale);
    Vector scale() const;
    void setTranslate(const Vector &translate);
    Vector translate() const;

    // On the main producer; the engine's result code, -1 without a main producer.
    int attach(Mlt::Filter &filter);
    int detach(Mlt::Filter &filter);

    void purge();
    // The engine's service lock on every producer, in order; calls must be paired.
    void lock();
    void unlock();
    void fire_event(const char *name, void *a = nullptr, void *b = nullptr, void *c = nullptr, void *d = nullptr);

protected:
    // A "loader" producer for the UTF-8 path in the profile; it holds no engine producer when the
    // file cannot be opened, and none is even tried without a profile or a path.
    static ProducerPtr openProducer(const std::shared_ptr<ZKProfile> &profile, const char *path);
    // Drops expired listeners, then calls f for each one alive, on a copy of the list so that
    // listeners may register or leave meanwhile.
    void notifyEventListeners(const std::function<void(IZKSourceEventListener &)> &f);
    // The main producer when it holds an engine producer, else null.
    Mlt::Producer *validMainProducer() const;
    // The producers that hold an engine producer, the main one first: a file that could not be
    // opened has nothing to write to or lock.
    std::vector<Mlt::Producer *> liveProducers() const;
    template <typename... Values>
    int setOnAll(const char *name, Values... values);

private:
    void setVectorProperty(const char *name, const Vector &value);
    Vector vectorProperty(const char *name, const Vector &fallback) const;

    std::shared_ptr<ZKProfile> m_profile;
    std::vector<ProducerPtr> m_producers;
    std::vector<std::weak_ptr<IZKSourceEventListener>> m_listeners;
};
