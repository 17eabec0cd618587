#pragma once

#include "IZKSourceEventListener.h"
#include "Vector.h"
#include "ZKFilter.h"
#include "ZKDramaCurtainType.h"
#include "ZKSourceContentMode.h"

#include "mlt_producer.h"
#include "mlt_types.h"
#include "wrappers/MltFilter.h"
#include "wrappers/MltProducer.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The engine side of one clip as the project model, the engine tracks and the editing facade
// reach it: identity, clip properties, speed and time mapping, typed filter slots, in and out
// points and key-value access to the engine properties of its producers. ZKSourceBase implements it over the producers a concrete kind
// supplies; the factory makes the concrete kinds. Positions and lengths are engine ticks.
class ZKSource
{
public:
    using ProducerPtr = std::shared_ptr<Mlt::Producer>;

    virtual ~ZKSource() = default;

    virtual void addEventListener(std::weak_ptr<IZKSourceEventListener> listener) = 0;
    virtual void removeEventListener(std::weak_ptr<IZKSourceEventListener> listener) = 0;
    virtual void printInfo() const = 0;
    // The producer on the clip's track; it holds no engine producer when the file did not open.
    virtual ProducerPtr getMainProducer() const = 0;
    // Every producer of the clip, the main one first.
    virtual std::vector<ProducerPtr> getAllProducer() const = 0;
    virtual QString path() const = 0;
    virtual mlt_producer_subtype sourceType() const = 0;
    virtual std::int64_t totalLength() const = 0;
    virtual bool isHasAudioPresent() const = 0;
    virtual bool isPhoto() const = 0;
    virtual bool isVideo() const = 0;
    virtual bool isAudio() const = 0;
    virtual bool isText() const = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool loop() const = 0;
    virtual int colorMode() const = 0;
    virtual QSize getSize() const = 0;
    virtual void setWidth(double width) = 0;
    virtual double width() const = 0;
    virtual void setHeight(double height) = 0;
    virtual double height() const = 0;
    virtual int metaRotation() const = 0;
    virtual void setFrameRate(double frameRate) = 0;
    virtual double frameRate() const = 0;
    virtual std::string video_codec() const = 0;
    virtual QString originalSourcePath() const = 0;
    virtual void setOriginalSourcePath(const QString &path) = 0;
    virtual void setContentMode(ZKSourceContentMode mode) = 0;
    virtual ZKSourceContentMode contentMode() const = 0;
    virtual void setCurtainType(ZKDramaCurtainType type) = 0;
    virtual ZKDramaCurtainType curtainType() const = 0;
    virtual void setVolume(unsigned audioIndex, double volume, const QString &volumeCurves) = 0;
    virtual double volume() const = 0;
    virtual bool audioOff() const = 0;
    virtual void setAudioOff(unsigned audioIndex, bool off) = 0;
    virtual void setAllAudioOff(bool off) = 0;
    virtual void setVideoOff(bool off) = 0;
    virtual bool videoOff() const = 0;
    virtual void setRotate(double degrees) = 0;
    virtual double rotate() const = 0;
    virtual void setScale(const Vector &scale) = 0;
    virtual Vector scale() const = 0;
    virtual void setTranslate(const Vector &translate) = 0;
    virtual Vector translate() const = 0;
    virtual void setSpeed(double speed) = 0;
    virtual double speed() const = 0;
    virtual void setIsCurveSpeed(bool curve) = 0;
    virtual bool isCurveSpeed() const = 0;
    virtual void resetCurveSpeed() = 0;
    virtual void setCurveSpeedPositions(const std::string &curve) = 0;
    virtual void setKeepSize(bool keep) = 0;
    virtual bool keepSize() const = 0;
    virtual std::int64_t clipPlayFrameCount() const = 0;
    virtual std::int64_t getPlaytime() const = 0;
    virtual void setVideoIndex(int index) = 0;
    virtual bool is10bit() const = 0;
    virtual int videoTrackCount() const = 0;
    virtual void setDeflickerFilter(std::shared_ptr<ZKFilter> filter) = 0;
    virtual void setImageQualityFilterModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> imageQualityFilterModel() const = 0;
    virtual void setUnderWaterFilterModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> underWaterFilterModel() const = 0;
    virtual void setDenoiseFilter(std::shared_ptr<ZKFilter> filter) = 0;
    virtual void setStyleFilterModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> styleFilterModel() const = 0;
    virtual void setFrameDataGetterFilterModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> FrameDataGetterFilterModel() const = 0;
    virtual void setLutModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual void setHdrLutModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> lutRevertModel() const = 0;
    virtual void setDashboardTexFilter(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> getDashboardTexFilter() const = 0;
    virtual void setTonalEnhanceFilter(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> tonalEnhanceFilter() const = 0;
    virtual void setCroppingFilterModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> getCroppingFilterModel() const = 0;
    virtual void setNdFilterModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::shared_ptr<ZKFilter> getShutterkit() const = 0;
    virtual std::shared_ptr<ZKFilter> firstFilterByFilterType(int filterType) const = 0;
    // (failed, error text)
    virtual std::pair<bool, QString> fetchMetadata() = 0;
    virtual void clearSpeedCache() = 0;
    virtual void convertSpeed(bool toSpeed, std::int64_t *originPosition, std::int64_t *speedPosition) = 0;
    virtual void setSuperSlowFilterModel(std::shared_ptr<ZKFilter> filter) = 0;
    virtual std::int64_t getOriginPositionWithClipSpeedPosition(std::int64_t position, bool isStart) = 0;
    virtual std::int64_t getOriginPositionWithSpeedPosition(std::int64_t position, bool isStart) = 0;
    virtual std::int64_t getSpeedPositionWithOriginPosition(std::int64_t position, bool isStart) = 0;
    virtual double getSpeedWithClipSpeedPosition(std::int64_t position) = 0;
    virtual double getSpeedWithClipOriginPosition(std::int64_t position) = 0;
    virtual std::string get_string(const char *name) const = 0;
    virtual mlt_producer get_producer() const = 0;
    virtual mlt_producer_subtype get_subtype() const = 0;
    virtual mlt_service get_service() const = 0;
    virtual int set_in_and_out(std::int64_t in, std::int64_t out) = 0;
    virtual std::int64_t get_in() const = 0;
    virtual std::int64_t get_out() const = 0;
    virtual std::int64_t get_length() const = 0;
    virtual mlt_rect get_text_rect() const = 0;
    virtual int set(const char *name, const char *value) = 0;
    virtual int set(const char *name, int value) = 0;
    virtual int set(const char *name, std::int64_t value) = 0;
    virtual int set(const char *name, double value) = 0;
    virtual int set(const char *name, void *value, int size, mlt_destructor destructor = nullptr,
                    mlt_serialiser serialiser = nullptr) = 0;
    virtual int set(const char *name, mlt_color value) = 0;
    virtual int set(const char *name, mlt_rect value) = 0;
    virtual int set(const char *name, double x, double y, double w, double h, double opacity) = 0;
    virtual const char *get(const char *name) const = 0;
    virtual int get_int(const char *name) const = 0;
    virtual std::int64_t get_int64(const char *name) const = 0;
    virtual double get_double(const char *name) const = 0;
    virtual void *get_data(const char *name, int &size) const = 0;
    virtual void *get_data(const char *name) const = 0;
    virtual void *get_data(int index, int &size) const = 0;
    virtual int attach(Mlt::Filter &filter) = 0;
    virtual int detach(Mlt::Filter &filter) = 0;
    virtual void purge() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void fire_event(const char *name, void *a = nullptr, void *b = nullptr, void *c = nullptr,
                            void *d = nullptr) = 0;
    virtual bool init() = 0;
};
