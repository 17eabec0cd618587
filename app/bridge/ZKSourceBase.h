#pragma once

#include "ZKProfile.h"
#include "ZKSource.h"

#include <QByteArray>

#include <functional>

// Everything of ZKSource over the producers a concrete kind supplies. Property writes, in and
// out points, purge, locks and events go to every producer; reads and filters go to the main
// one. A source is valid while its main producer holds an engine producer; setters of an invalid
// source change nothing and getters answer their defaults.
class ZKSourceBase : public ZKSource
{
public:
    explicit ZKSourceBase(std::shared_ptr<ZKProfile> profile);
    ZKSourceBase(const ZKSourceBase &) = delete;
    ZKSourceBase &operator=(const ZKSourceBase &) = delete;
    ~ZKSourceBase() override;

    // Duplicates are kept; removing a listener removes every entry of it (and every expired one).
    void addEventListener(std::weak_ptr<IZKSourceEventListener> listener) override;
    void removeEventListener(std::weak_ptr<IZKSourceEventListener> listener) override;
    void printInfo() const override;
    QString path() const override;
    // Without a main producer: 0 and an error line.
    mlt_producer_subtype sourceType() const override;
    // The media's own length; without a main producer 0 and an error line.
    std::int64_t totalLength() const override;
    // A video with sound.
    bool isHasAudioPresent() const override;
    bool isPhoto() const override;
    bool isVideo() const override;
    bool isAudio() const override;
    bool isText() const override;

    void setLoop(bool loop) override;
    bool loop() const override;
    int colorMode() const override;
    // The picture as shown: width and height swap at a quarter or three-quarter turn.
    QSize getSize() const override;
    void setWidth(double width) override;
    double width() const override;
    void setHeight(double height) override;
    double height() const override;
    int metaRotation() const override;
    // Videos only: 0.0 and no change for anything else.
    void setFrameRate(double frameRate) override;
    double frameRate() const override;
    // The display name of a video's codec ("H.264"); empty for anything but a video.
    std::string video_codec() const override;
    QString originalSourcePath() const override;
    void setOriginalSourcePath(const QString &path) override;
    void setContentMode(ZKSourceContentMode mode) override;
    ZKSourceContentMode contentMode() const override;
    void setCurtainType(ZKDramaCurtainType type) override;
    ZKDramaCurtainType curtainType() const override;
    // The producer of that audio index (0 the main producer's sound); an index beyond the
    // producers is refused with an error line. Non-empty curves replace the constant volume.
    void setVolume(unsigned audioIndex, double volume, const QString &volumeCurves) override;
    double volume() const override;
    bool audioOff() const override;
    void setAudioOff(unsigned audioIndex, bool off) override;
    void setAllAudioOff(bool off) override;
    void setVideoOff(bool off) override;
    bool videoOff() const override;
    void setRotate(double degrees) override;
    double rotate() const override;
    // Kept as "x,y" text, written under the main producer's lock; the reads default to (1, 1)
    // and (0, 0), also for each number the text lacks.
    void setScale(const Vector &scale) override;
    Vector scale() const override;
    void setTranslate(const Vector &translate) override;
    Vector translate() const override;

    // Speed and time mapping. Origin positions lie on the media's own time line, speed positions
    // on the clip's time line after its speed (the producers' "in", "out" and "length"). Every
    // change of speed or curve empties the conversion cache and is told to the listeners.
    void setSpeed(double speed) override;
    // 1.0 while a curve is set or without a valid producer.
    double speed() const override;
    void setIsCurveSpeed(bool curve) override;
    bool isCurveSpeed() const override;
    // Back to constant speed 1.
    void resetCurveSpeed() override;
    // The curve text ("position=speed" joined by ";") on every producer; nothing for empty text.
    void setCurveSpeedPositions(const std::string &curve) override;
    void setKeepSize(bool keep) override;
    bool keepSize() const override;
    std::int64_t clipPlayFrameCount() const override;
    std::int64_t getPlaytime() const override;
    void setVideoIndex(int index) override;
    bool is10bit() const override;
    int videoTrackCount() const override;

    // Filter slots: at most one filter of each kind on the main producer, recognised by its
    // "filter_type". Setting one replaces the slot's filter; an empty pointer empties the slot.
    void setDeflickerFilter(std::shared_ptr<ZKFilter> filter) override;
    void setImageQualityFilterModel(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> imageQualityFilterModel() const override;
    void setUnderWaterFilterModel(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> underWaterFilterModel() const override;
    void setDenoiseFilter(std::shared_ptr<ZKFilter> filter) override;
    void setStyleFilterModel(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> styleFilterModel() const override;
    void setFrameDataGetterFilterModel(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> FrameDataGetterFilterModel() const override;
    void setLutModel(std::shared_ptr<ZKFilter> filter) override;
    void setHdrLutModel(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> lutRevertModel() const override;
    void setDashboardTexFilter(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> getDashboardTexFilter() const override;
    void setTonalEnhanceFilter(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> tonalEnhanceFilter() const override;
    void setCroppingFilterModel(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> getCroppingFilterModel() const override;
    void setNdFilterModel(std::shared_ptr<ZKFilter> filter) override;
    std::shared_ptr<ZKFilter> getShutterkit() const override;
    // The first filter of that type on the main producer, or empty.
    std::shared_ptr<ZKFilter> firstFilterByFilterType(int filterType) const override;
    // Whether reading the clip's camera metadata failed, and why. A failure is reported to
    // analytics once per path and run.
    std::pair<bool, QString> fetchMetadata() override;
    void clearSpeedCache() override;
    // Writes the speed position of *originPosition (toSpeed) or the origin position of
    // *speedPosition; answers are cached per main producer.
    void convertSpeed(bool toSpeed, std::int64_t *originPosition, std::int64_t *speedPosition) override;
    void setSuperSlowFilterModel(std::shared_ptr<ZKFilter> filter) override;
    // isStart false maps an end (the last tick of a range) as the exclusive end less one tick.
    // Positions map to themselves for a panoramic photo; 0 without a valid producer.
    std::int64_t getOriginPositionWithClipSpeedPosition(std::int64_t position, bool isStart) override;
    std::int64_t getOriginPositionWithSpeedPosition(std::int64_t position, bool isStart) override;
    std::int64_t getSpeedPositionWithOriginPosition(std::int64_t position, bool isStart) override;
    double getSpeedWithClipSpeedPosition(std::int64_t position) override;
    double getSpeedWithClipOriginPosition(std::int64_t position) override;

    // A copy; empty when absent or without a producer.
    std::string get_string(const char *name) const override;
    mlt_producer get_producer() const override;
    mlt_producer_subtype get_subtype() const override;
    mlt_service get_service() const override;
    // On every producer, then the listeners hear onInOutChanged; the last refusal, else 0.
    int set_in_and_out(std::int64_t in, std::int64_t out) override;
    std::int64_t get_in() const override;
    std::int64_t get_out() const override;
    std::int64_t get_length() const override;
    // The border of a text producer's laid-out text; zero for every other producer.
    mlt_rect get_text_rect() const override;

    // Each form writes every producer, logging the call and each refusal; the result is the last
    // refusal's code, else 0. Data with a destructor is destroyed once, when the last producer
    // holding it lets it go.
    int set(const char *name, const char *value) override;
    int set(const char *name, int value) override;
    int set(const char *name, std::int64_t value) override;
    int set(const char *name, double value) override;
    int set(const char *name, void *value, int size, mlt_destructor destructor = nullptr,
            mlt_serialiser serialiser = nullptr) override;
    int set(const char *name, mlt_color value) override;
    int set(const char *name, mlt_rect value) override;
    int set(const char *name, double x, double y, double w, double h, double opacity) override;

    // Reads of the main producer: null or 0 when absent or without a producer.
    const char *get(const char *name) const override;
    int get_int(const char *name) const override;
    std::int64_t get_int64(const char *name) const override;
    double get_double(const char *name) const override;
    void *get_data(const char *name, int &size) const override;
    void *get_data(const char *name) const override;
    void *get_data(int index, int &size) const override;

    // On the main producer; the engine's result (1 without a main producer, as for a missing
    // service).
    int attach(Mlt::Filter &filter) override;
    int detach(Mlt::Filter &filter) override;
    void purge() override;
    // The engine service lock of every producer, in order; calls must be paired.
    void lock() override;
    void unlock() override;
    void fire_event(const char *name, void *a = nullptr, void *b = nullptr, void *c = nullptr,
                    void *d = nullptr) override;
    // Nothing to prepare beyond construction; the factory calls it before handing a source out.
    bool init() override;

    // The engine state of one producer, one "[MLT]" line per property; a warning for an empty
    // pointer or one without an engine producer.
    static void printProducerInfo(const ProducerPtr &producer);

protected:
    // A "loader" producer for the UTF-8 path; it holds no engine producer when the file cannot be
    // opened, and none is even tried without a profile or a path.
    static ProducerPtr openProducer(const std::shared_ptr<ZKProfile> &profile, const char *path);
    // Carries a custom target length over to the speed time line as the producers' "length".
    void resetSourceTotalLengthWhenSpeedChanged();
    // Drops expired listeners, then calls f for each one alive, on a copy of the list, so that
    // listeners may register or leave meanwhile.
    void notifyEventListeners(const std::function<void(IZKSourceEventListener &)> &f);
    // The main producer when it holds an engine producer, else null.
    Mlt::Producer *validMainProducer() const;

private:
    // The producer of an audio index, or null (with an error line naming the caller) when the
    // index is beyond the producers.
    ProducerPtr producerOfAudioIndex(unsigned audioIndex, const char *caller) const;
    // The one routine of every set form: logs the call (values is their text), then writes each
    // producer and logs each refusal; the last refusal's code, else 0.
    int writeAll(const char *name, const QByteArray &values, const std::function<int(Mlt::Producer &)> &write);
    // An int 1 or 0 on a valid main producer; read as not 0.
    void setMainFlag(const char *name, bool on);
    bool mainFlag(const char *name) const;
    // Replaces the slot's current filter by filter (none: empties it), through the main producer
    // or through this source's attach and detach.
    void replaceSlot(const std::shared_ptr<ZKFilter> &current, const std::shared_ptr<ZKFilter> &filter,
                     bool throughSource);
    // Fires "producer-curvespeed-set" on every producer.
    void fireCurveSpeedSet(int curve, const char *speedText);
    // A "producer-curvespeed-info" query of the main producer for a speed; 1.0 when unanswered.
    double speedQuery(std::int64_t position, int kind);
    // The origin or speed position of position, mapping an end as the exclusive end less a tick.
    std::int64_t mapPosition(std::int64_t position, bool isStart, bool toSpeed);
    void setVectorProperty(const char *name, const Vector &value);
    Vector vectorProperty(const char *name, const Vector &fallback) const;

    std::shared_ptr<ZKProfile> m_profile;
    std::vector<std::weak_ptr<IZKSourceEventListener>> m_listeners;
};
