#include "ZKSourceBase.h"

#include "BridgeLogHead.h"
#include "EventTracker.h"
#include "FilterType.h"
#include "FuncCostLog.h"
#include "MetaHelper.h"
#include "MetadataErrorEvent.h"
#include "PanoramaCompat.h"
#include "SharedPropertyData.h"
#include "SpeedConvertCacheTable.h"
#include "StreamLogger.h"

#include <QByteArray>

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

constexpr int kPhotoBits = mlt_producer_photo_normal | mlt_producer_photo_sequence | mlt_producer_photo_panorama |
                           mlt_producer_photo_hdr | mlt_producer_photo_screenshot | mlt_producer_photo_live |
                           mlt_producer_photo_depth_effect;
constexpr int kVideoBits = mlt_producer_video_normal | mlt_producer_video_high_frame_rate | mlt_producer_video_timelapse;

bool holdsEngineProducer(const ZKSource::ProducerPtr &producer)
{
    return producer && producer->get_producer();
}

// Lines of a producer dump after the play window: the label, the property and how it is read.
enum class DumpKind { Text, Int, Int64, Double, Flag };
struct DumpItem
{
    const char *label;
    const char *name;
    DumpKind kind;
};

constexpr DumpItem kDumpItems[] = {
    {"[MLT]   _length:", "_length", DumpKind::Int64},
    {"[MLT]   length:", "length", DumpKind::Int64},
    {"[MLT]   custom_target_length:", "custom_target_length", DumpKind::Int64},
    {"[MLT]   speed:", "speed", DumpKind::Double},
    {"[MLT]   is_curve_speed:", "is_curve_speed", DumpKind::Flag},
    {"[MLT]   eof:", "eof", DumpKind::Text},
    {"[MLT]   volume:", "volume", DumpKind::Double},
    {"[MLT]   audio_off:", "audio_off", DumpKind::Flag},
    {"[MLT]   video_off:", "video_off", DumpKind::Flag},
    {"[MLT]   visibilityKey:", "visibilityKey", DumpKind::Int},
    {"[MLT]   meta.media.video_index:", "meta.media.video_index", DumpKind::Int},
    {"[MLT]   meta.media.audio_index:", "meta.media.audio_index", DumpKind::Int},
    {"[MLT]   meta.media.width:", "meta.media.width", DumpKind::Int},
    {"[MLT]   meta.media.height:", "meta.media.height", DumpKind::Int},
    {"[MLT]   meta.media.rotate:", "meta.media.rotate", DumpKind::Int},
    {"[MLT]   meta.media.frame_rate_num:", "meta.media.frame_rate_num", DumpKind::Int},
    {"[MLT]   meta.media.video_codec:", "meta.media.video_codec", DumpKind::Text},
    {"[MLT]   meta.media.video_count:", "meta.media.video_count", DumpKind::Int},
    {"[MLT]   meta.media.audio_count:", "meta.media.audio_count", DumpKind::Int},
    {"[MLT]   meta.media.color_depth:", "meta.media.color_depth", DumpKind::Int},
    {"[MLT]   meta.media.color_mode:", "meta.media.color_mode", DumpKind::Int},
    {"[MLT]   rotate:", "rotate", DumpKind::Double},
    {"[MLT]   scale:", "scale", DumpKind::Text},
    {"[MLT]   translate:", "translate", DumpKind::Text},
    {"[MLT]   content_mode:", "content_mode", DumpKind::Int},
    {"[MLT]   curtain_type:", "curtain_type", DumpKind::Int},
    {"[MLT]   keep_size:", "keep_size", DumpKind::Flag},
    {"[MLT]   text.title:", "text.title", DumpKind::Text},
    {"[MLT]   text.color:", "text.color", DumpKind::Int64},
    {"[MLT]   text.alpha:", "text.alpha", DumpKind::Double},
    {"[MLT]   text.font:", "text.font", DumpKind::Text},
    {"[MLT]   text.font_path:", "text.font_path", DumpKind::Text},
    {"[MLT]   text.font_size:", "text.font_size", DumpKind::Int},
    {"[MLT]   text.align:", "text.align", DumpKind::Int},
    {"[MLT]   text.bold:", "text.bold", DumpKind::Flag},
    {"[MLT]   text.underline:", "text.underline", DumpKind::Flag},
    {"[MLT]   text.italic:", "text.italic", DumpKind::Flag},
    {"[MLT]   text.location:", "text.location", DumpKind::Text},
    {"[MLT]   originalPath:", "originalPath", DumpKind::Text},
};

// head: the log head of the dumping operation, whose line this is.
void dumpItem(const QByteArray &head, Mlt::Producer &producer, const DumpItem &item)
{
    pc_editor::InfoLogger line;
    line << head.constData() << item.label;
    switch (item.kind) {
    case DumpKind::Text: {
        const char *text = producer.get(item.name);
        line << (text ? text : "null");
        break;
    }
    case DumpKind::Int:
        line << producer.get_int(item.name);
        break;
    case DumpKind::Int64:
        line << producer.get_int64(item.name);
        break;
    case DumpKind::Double:
        line << producer.get_double(item.name);
        break;
    case DumpKind::Flag:
        line << (producer.get_int(item.name) == 1);
        break;
    }
}

// How the values of a set call show in its debug line.
QByteArray valueText(const char *value)
{
    return value ? QByteArray(value) : QByteArrayLiteral("null");
}

QByteArray valueText(int value)
{
    return QByteArray::number(value);
}

QByteArray valueText(std::int64_t value)
{
    return QByteArray::number(static_cast<qint64>(value));
}

QByteArray valueText(double value)
{
    return QByteArray::number(value);
}

QByteArray valueText(mlt_color value)
{
    return "{r=" + valueText(int(value.r)) + ", g=" + valueText(int(value.g)) + ", b=" + valueText(int(value.b)) +
           ", a=" + valueText(int(value.a)) + "}";
}

QByteArray valueText(mlt_rect value)
{
    return "{x=" + valueText(value.x) + ", y=" + valueText(value.y) + ", w=" + valueText(value.w) +
           ", h=" + valueText(value.h) + ", o=" + valueText(value.o) + "}";
}

template <typename... Values>
QByteArray valuesText(Values... values)
{
    QByteArrayList texts{valueText(values)...};
    return texts.join(", ");
}

// The codec names the program shows, for both the sample-entry tags and FFmpeg's codec names
// that the engine's file producers publish.
constexpr std::pair<const char *, const char *> kCodecNames[] = {
    {"h263", "H.263"}, {"avc1", "H.264"}, {"hvc1", "H.265"}, {"h264", "H.264"}, {"hevc", "H.265"},
};

std::string codecDisplayName(const std::string &codec)
{
    for (const auto &[name, shown] : kCodecNames) {
        if (codec == name)
            return shown;
    }
    return codec;
}

// The producers' conversion cache, owned by the main producer's property.
constexpr const char *kSpeedCache = "cus_speed_convert_cache_table";
// The speed text that puts a producer back to constant speed 1.
constexpr const char *kUnitSpeedText = "1.000000";

// The kinds of "producer-curvespeed-info" asked here.
enum SpeedInfoKind : std::int32_t {
    SpeedAtClipSpeedPosition = 2,
    SpeedAtClipOriginPosition = 3,
    OriginOfSpeedPosition = 6,
    SpeedOfOriginPosition = 7,
};

void deleteSpeedCache(void *table)
{
    delete static_cast<SpeedConvertCacheTable *>(table);
}

int slotType(FilterType type)
{
    return static_cast<int>(type);
}

} // namespace

ZKSourceBase::ZKSourceBase(std::shared_ptr<ZKProfile> profile)
    : m_profile(std::move(profile))
{
}

ZKSourceBase::~ZKSourceBase() = default;

ZKSource::ProducerPtr ZKSourceBase::openProducer(const std::shared_ptr<ZKProfile> &profile, const char *path)
{
    if (!profile || !path)
        return std::make_shared<Mlt::Producer>();
    return std::make_shared<Mlt::Producer>(*profile, "loader", path);
}

Mlt::Producer *ZKSourceBase::validMainProducer() const
{
    const ProducerPtr main = getMainProducer();
    return holdsEngineProducer(main) ? main.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Listeners

void ZKSourceBase::addEventListener(std::weak_ptr<IZKSourceEventListener> listener)
{
    m_listeners.push_back(std::move(listener));
}

void ZKSourceBase::removeEventListener(std::weak_ptr<IZKSourceEventListener> listener)
{
    const auto target = listener.lock();
    std::erase_if(m_listeners, [&](const auto &entry) { return entry.lock() == target; });
}

void ZKSourceBase::notifyEventListeners(const std::function<void(IZKSourceEventListener &)> &f)
{
    std::erase_if(m_listeners, [](const auto &entry) { return entry.expired(); });
    const auto pass = m_listeners;
    for (const auto &entry : pass) {
        if (const auto listener = entry.lock())
            f(*listener);
    }
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

void ZKSourceBase::printInfo() const
{
    const ProducerPtr main = getMainProducer();
    if (!holdsEngineProducer(main)) {
        pc_editor::WarnLogger() << ZK_LOG_HEAD << "[MLT] printInfo: No valid main producer";
        return;
    }
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT] --- MLT Layer State (Main Producer) ---";
    printProducerInfo(main);
}

void ZKSourceBase::printProducerInfo(const ProducerPtr &producer)
{
    if (!holdsEngineProducer(producer)) {
        pc_editor::WarnLogger() << ZK_LOG_HEAD << "[MLT]   Invalid producer";
        return;
    }
    const char *resource = producer->get("resource");
    const std::int64_t in = producer->get_in();
    const std::int64_t out = producer->get_out();
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   resource:" << (resource ? resource : "null");
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   get_in:" << in;
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   get_out:" << out;
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   duration:" << out - in + 1;
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   get_length:" << std::int64_t(producer->get_length());
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   position:" << std::int64_t(producer->position());
    const QByteArray head = BridgeLogHead::make(__func__, __LINE__);
    for (const DumpItem &item : kDumpItems)
        dumpItem(head, *producer, item);
}

// ---------------------------------------------------------------------------------------------
// Identity and media kind

QString ZKSourceBase::path() const
{
    return QString::fromStdString(get_string("resource"));
}

mlt_producer_subtype ZKSourceBase::sourceType() const
{
    const ProducerPtr main = getMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "getMainProducer() returned nullptr";
        return mlt_producer_subtype_none;
    }
    return main->get_subtype();
}

mlt_producer_subtype ZKSourceBase::get_subtype() const
{
    const ProducerPtr main = getMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "getMainProducer() returned nullptr";
        return mlt_producer_subtype_none;
    }
    return main->get_subtype();
}

std::int64_t ZKSourceBase::totalLength() const
{
    const ProducerPtr main = getMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "getMainProducer() returned nullptr";
        return 0;
    }
    return main->get_int64("_length");
}

bool ZKSourceBase::isHasAudioPresent() const
{
    return isVideo() && (sourceType() & mlt_producer_audio_normal) != 0;
}

bool ZKSourceBase::isPhoto() const
{
    return (sourceType() & kPhotoBits) != 0;
}

bool ZKSourceBase::isVideo() const
{
    return (sourceType() & kVideoBits) != 0;
}

bool ZKSourceBase::isAudio() const
{
    return (sourceType() & mlt_producer_audio_normal) != 0 && !isVideo();
}

bool ZKSourceBase::isText() const
{
    return (sourceType() & mlt_producer_text_normal) != 0;
}

// ---------------------------------------------------------------------------------------------
// Clip properties

void ZKSourceBase::setLoop(bool loop)
{
    setMainFlag("eof", loop);
}

bool ZKSourceBase::loop() const
{
    Mlt::Producer *main = validMainProducer();
    return main && main->get_int("eof") == 1;
}

int ZKSourceBase::colorMode() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_int("meta.media.color_mode") : 0;
}

QSize ZKSourceBase::getSize() const
{
    // Integer division: -90 and 270 are quarter turns as well as 90.
    const bool quarterTurn = (metaRotation() / 90) % 2 != 0;
    const int w = static_cast<int>(width());
    const int h = static_cast<int>(height());
    return quarterTurn ? QSize(h, w) : QSize(w, h);
}

void ZKSourceBase::setWidth(double width)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set("meta.media.width", width);
}

double ZKSourceBase::width() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_double("meta.media.width") : 0.0;
}

void ZKSourceBase::setHeight(double height)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set("meta.media.height", height);
}

double ZKSourceBase::height() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_double("meta.media.height") : 0.0;
}

int ZKSourceBase::metaRotation() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? static_cast<int>(main->get_double("meta.media.rotate")) : 0;
}

void ZKSourceBase::setFrameRate(double frameRate)
{
    Mlt::Producer *main = validMainProducer();
    if (main && isVideo())
        main->set("meta.media.frame_rate_num", frameRate);
}

double ZKSourceBase::frameRate() const
{
    Mlt::Producer *main = validMainProducer();
    return main && isVideo() ? main->get_double("meta.media.frame_rate_num") : 0.0;
}

std::string ZKSourceBase::video_codec() const
{
    Mlt::Producer *main = validMainProducer();
    if (!main || !isVideo())
        return {};
    const char *codec = main->get("meta.media.video_codec");
    return codecDisplayName(codec ? codec : "");
}

QString ZKSourceBase::originalSourcePath() const
{
    return QString::fromStdString(get_string("originalPath"));
}

void ZKSourceBase::setOriginalSourcePath(const QString &path)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set("originalPath", path.toUtf8().constData());
}

void ZKSourceBase::setContentMode(ZKSourceContentMode mode)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set("content_mode", static_cast<int>(mode));
}

ZKSourceContentMode ZKSourceBase::contentMode() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? static_cast<ZKSourceContentMode>(main->get_int("content_mode")) : ZKSourceContentModeScaleAspectFit;
}

void ZKSourceBase::setCurtainType(ZKDramaCurtainType type)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set("curtain_type", static_cast<int>(type));
}

ZKDramaCurtainType ZKSourceBase::curtainType() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? static_cast<ZKDramaCurtainType>(main->get_int("curtain_type")) : ZKDramaCurtainBody;
}

ZKSource::ProducerPtr ZKSourceBase::producerOfAudioIndex(unsigned audioIndex, const char *caller) const
{
    const std::vector<ProducerPtr> producers = getAllProducer();
    if (audioIndex >= producers.size()) {
        pc_editor::ErrorLogger() << BridgeLogHead::make(caller, __LINE__).constData() << "audioIndex out of range";
        return nullptr;
    }
    return producers[audioIndex];
}

void ZKSourceBase::setVolume(unsigned audioIndex, double volume, const QString &volumeCurves)
{
    const ProducerPtr producer = producerOfAudioIndex(audioIndex, __func__);
    if (!producer)
        return;
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "audioIndex:" << audioIndex << ", newValue:" << volume;
    if (volumeCurves.isEmpty())
        producer->set("volume", volume);
    else
        producer->set("volume", volumeCurves.toUtf8().constData());
}

double ZKSourceBase::volume() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_double("volume") : 0.0;
}

bool ZKSourceBase::audioOff() const
{
    return mainFlag("audio_off");
}

void ZKSourceBase::setAudioOff(unsigned audioIndex, bool off)
{
    const ProducerPtr producer = producerOfAudioIndex(audioIndex, __func__);
    if (!producer)
        return;
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "audioIndex:" << audioIndex << ", audioOff:" << off;
    producer->set("audio_off", off ? 1 : 0);
}

void ZKSourceBase::setAllAudioOff(bool off)
{
    for (const ProducerPtr &producer : getAllProducer()) {
        if (producer)
            producer->set("audio_off", off ? 1 : 0);
    }
}

void ZKSourceBase::setMainFlag(const char *name, bool on)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set(name, on ? 1 : 0);
}

bool ZKSourceBase::mainFlag(const char *name) const
{
    Mlt::Producer *main = validMainProducer();
    return main && main->get_int(name) != 0;
}

void ZKSourceBase::setVideoOff(bool off)
{
    setMainFlag("video_off", off);
}

bool ZKSourceBase::videoOff() const
{
    return mainFlag("video_off");
}

void ZKSourceBase::setRotate(double degrees)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set("rotate", degrees);
}

double ZKSourceBase::rotate() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_double("rotate") : 0.0;
}

void ZKSourceBase::setVectorProperty(const char *name, const Vector &value)
{
    Mlt::Producer *main = validMainProducer();
    if (!main)
        return;
    main->lock();
    main->set(name, value.toString().c_str());
    main->unlock();
}

Vector ZKSourceBase::vectorProperty(const char *name, const Vector &fallback) const
{
    Mlt::Producer *main = validMainProducer();
    if (!main)
        return fallback;
    // The engine marks the fields the text does not give with the smallest normal double.
    const mlt_rect rect = main->get_rect(name);
    return {rect.x == DBL_MIN ? fallback.x : rect.x, rect.y == DBL_MIN ? fallback.y : rect.y};
}

void ZKSourceBase::setScale(const Vector &scale)
{
    setVectorProperty("scale", scale);
}

Vector ZKSourceBase::scale() const
{
    return vectorProperty("scale", {1.0, 1.0});
}

void ZKSourceBase::setTranslate(const Vector &translate)
{
    setVectorProperty("translate", translate);
}

Vector ZKSourceBase::translate() const
{
    return vectorProperty("translate", {0.0, 0.0});
}

// ---------------------------------------------------------------------------------------------
// Speed and time mapping

void ZKSourceBase::setSpeed(double speed)
{
    pc_editor::DebugLogger() << ZK_LOG_HEAD << "ZKSource" << " setSpeed() speed = " << speed;
    if (get_producer()) {
        set("speed", speed);
        clearSpeedCache();
        setIsCurveSpeed(false);
    }
    resetSourceTotalLengthWhenSpeedChanged();
    notifyEventListeners([this](IZKSourceEventListener &listener) { listener.onSpeedChanged(*this); });
}

double ZKSourceBase::speed() const
{
    Mlt::Producer *main = validMainProducer();
    return main && !isCurveSpeed() ? main->get_double("speed") : 1.0;
}

void ZKSourceBase::setIsCurveSpeed(bool curve)
{
    set("is_curve_speed", curve ? 1 : 0);
}

bool ZKSourceBase::isCurveSpeed() const
{
    return get_int("is_curve_speed") == 1;
}

void ZKSourceBase::fireCurveSpeedSet(int curve, const char *speedText)
{
    std::int32_t flag = curve;
    fire_event("producer-curvespeed-set", &flag, const_cast<char *>(speedText));
}

void ZKSourceBase::resetCurveSpeed()
{
    if (get_producer()) {
        fireCurveSpeedSet(0, kUnitSpeedText);
        clearSpeedCache();
        setIsCurveSpeed(false);
        resetSourceTotalLengthWhenSpeedChanged();
    }
    notifyEventListeners([this](IZKSourceEventListener &listener) { listener.onCurveSpeedChanged(*this); });
}

void ZKSourceBase::setCurveSpeedPositions(const std::string &curve)
{
    if (!get_producer() || curve.empty())
        return;
    resetCurveSpeed();
    fireCurveSpeedSet(1, curve.c_str());
    set("curveSpeedPositions", curve.c_str());
    clearSpeedCache();
    setIsCurveSpeed(true);
    resetSourceTotalLengthWhenSpeedChanged();
    notifyEventListeners([this](IZKSourceEventListener &listener) { listener.onCurveSpeedChanged(*this); });
}

void ZKSourceBase::resetSourceTotalLengthWhenSpeedChanged()
{
    const std::int64_t total = totalLength();
    const std::int64_t target = get_int64("custom_target_length");
    if (total > 0 && total < target)
        set("length", getSpeedPositionWithOriginPosition(target - 1, false) + 1);
}

void ZKSourceBase::clearSpeedCache()
{
    if (auto *table = static_cast<SpeedConvertCacheTable *>(get_data(kSpeedCache)))
        table->clear();
}

void ZKSourceBase::convertSpeed(bool toSpeed, std::int64_t *originPosition, std::int64_t *speedPosition)
{
    if (!originPosition || !speedPosition)
        return;
    if (!isCurveSpeed() && speed() == 1.0) {
        if (toSpeed)
            *speedPosition = *originPosition;
        else
            *originPosition = *speedPosition;
        return;
    }
    int size = 0;
    auto *table = static_cast<SpeedConvertCacheTable *>(get_data(kSpeedCache, size));
    if (table) {
        bool hit = false;
        const std::int64_t known = toSpeed ? *originPosition : *speedPosition;
        const std::int64_t answer = table->query(known, toSpeed, &hit);
        if (hit) {
            (toSpeed ? *speedPosition : *originPosition) = answer;
            return;
        }
    }
    std::int32_t kind = toSpeed ? SpeedOfOriginPosition : OriginOfSpeedPosition;
    if (toSpeed)
        fire_event("producer-curvespeed-info", originPosition, &kind, speedPosition);
    else
        fire_event("producer-curvespeed-info", speedPosition, &kind, originPosition);
    if (!table) {
        const ProducerPtr main = getMainProducer();
        if (!main)
            return;
        table = new SpeedConvertCacheTable;
        main->set(kSpeedCache, table, 0, deleteSpeedCache);
    }
    if (*originPosition >= 0 && *speedPosition >= 0)
        table->update(*originPosition, *speedPosition);
}

std::int64_t ZKSourceBase::mapPosition(std::int64_t position, bool isStart, bool toSpeed)
{
    if (!validMainProducer())
        return 0;
    if (PanoramaCompat::isPanoramaImage(path()))
        return position;
    std::int64_t known = isStart ? position : position + 1;
    std::int64_t mapped = 0;
    if (toSpeed)
        convertSpeed(true, &known, &mapped);
    else
        convertSpeed(false, &mapped, &known);
    return isStart ? mapped : mapped - 1;
}

std::int64_t ZKSourceBase::getOriginPositionWithSpeedPosition(std::int64_t position, bool isStart)
{
    return mapPosition(position, isStart, false);
}

std::int64_t ZKSourceBase::getSpeedPositionWithOriginPosition(std::int64_t position, bool isStart)
{
    return mapPosition(position, isStart, true);
}

std::int64_t ZKSourceBase::getOriginPositionWithClipSpeedPosition(std::int64_t position, bool isStart)
{
    if (!get_producer())
        return 0;
    return getOriginPositionWithSpeedPosition(position + get_in(), isStart);
}

double ZKSourceBase::speedQuery(std::int64_t position, int kind)
{
    Mlt::Producer *main = validMainProducer();
    if (!main || PanoramaCompat::isPanoramaImage(path()))
        return 1.0;
    std::int32_t infoKind = kind;
    double speed = 1.0;
    main->fire_event("producer-curvespeed-info", &position, &infoKind, &speed);
    return speed;
}

double ZKSourceBase::getSpeedWithClipSpeedPosition(std::int64_t position)
{
    return speedQuery(position, SpeedAtClipSpeedPosition);
}

double ZKSourceBase::getSpeedWithClipOriginPosition(std::int64_t position)
{
    return speedQuery(position, SpeedAtClipOriginPosition);
}

std::int64_t ZKSourceBase::clipPlayFrameCount() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_clip_playtime() : 0;
}

std::int64_t ZKSourceBase::getPlaytime() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_playtime() : 0;
}

void ZKSourceBase::setKeepSize(bool keep)
{
    setMainFlag("keep_size", keep);
}

bool ZKSourceBase::keepSize() const
{
    return mainFlag("keep_size");
}

void ZKSourceBase::setVideoIndex(int index)
{
    if (const ProducerPtr main = getMainProducer())
        main->set("meta.media.video_index", index);
}

bool ZKSourceBase::is10bit() const
{
    const ProducerPtr main = getMainProducer();
    return main && main->get_int("meta.media.color_depth") == 10;
}

int ZKSourceBase::videoTrackCount() const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_int("meta.media.video_count") : 0;
}

// ---------------------------------------------------------------------------------------------
// Filter slots and metadata

std::shared_ptr<ZKFilter> ZKSourceBase::firstFilterByFilterType(int filterType) const
{
    const ProducerPtr main = getMainProducer();
    if (!main)
        return nullptr;
    const int count = main->filter_count();
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<Mlt::Filter> found(main->filter(index));
        if (!found || !found->get_filter())
            continue;
        auto filter = std::make_shared<ZKFilter>(found->get_filter());
        if (filter->get_int("filter_type") == filterType)
            return filter;
    }
    return nullptr;
}

void ZKSourceBase::replaceSlot(const std::shared_ptr<ZKFilter> &current, const std::shared_ptr<ZKFilter> &filter,
                               bool throughSource)
{
    const ProducerPtr main = getMainProducer();
    if (current) {
        if (throughSource)
            detach(*current);
        else if (main)
            main->detach(*current);
    }
    if (filter) {
        if (throughSource)
            attach(*filter);
        else if (main)
            main->attach(*filter);
    }
}

void ZKSourceBase::setStyleFilterModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::Style)), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::styleFilterModel() const
{
    return firstFilterByFilterType(slotType(FilterType::Style));
}

void ZKSourceBase::setImageQualityFilterModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(imageQualityFilterModel(), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::imageQualityFilterModel() const
{
    return firstFilterByFilterType(slotType(FilterType::ImageQuality));
}

void ZKSourceBase::setFrameDataGetterFilterModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::Dashboard)), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::FrameDataGetterFilterModel() const
{
    return firstFilterByFilterType(slotType(FilterType::Dashboard));
}

void ZKSourceBase::setLutModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::LUT)), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::lutRevertModel() const
{
    return firstFilterByFilterType(slotType(FilterType::LUT));
}

void ZKSourceBase::setDenoiseFilter(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::Denoise)), filter, false);
}

void ZKSourceBase::setDashboardTexFilter(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(getDashboardTexFilter(), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::getDashboardTexFilter() const
{
    return firstFilterByFilterType(slotType(FilterType::DashboardTex));
}

void ZKSourceBase::setCroppingFilterModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::Cropping)), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::getCroppingFilterModel() const
{
    return firstFilterByFilterType(slotType(FilterType::Cropping));
}

void ZKSourceBase::setUnderWaterFilterModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(underWaterFilterModel(), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::underWaterFilterModel() const
{
    return firstFilterByFilterType(slotType(FilterType::Underwater));
}

void ZKSourceBase::setNdFilterModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::ND)), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::getShutterkit() const
{
    return firstFilterByFilterType(slotType(FilterType::ND));
}

void ZKSourceBase::setTonalEnhanceFilter(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::TonalEnhance)), filter, false);
}

std::shared_ptr<ZKFilter> ZKSourceBase::tonalEnhanceFilter() const
{
    return firstFilterByFilterType(slotType(FilterType::TonalEnhance));
}

void ZKSourceBase::setSuperSlowFilterModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::SuperSlow)), filter, true);
}

void ZKSourceBase::setDeflickerFilter(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::Deflicker)), filter, true);
}

void ZKSourceBase::setHdrLutModel(std::shared_ptr<ZKFilter> filter)
{
    replaceSlot(firstFilterByFilterType(slotType(FilterType::HdrLut)), filter, true);
}

std::pair<bool, QString> ZKSourceBase::fetchMetadata()
{
    const FuncCostLog cost("ZKSourceBase.cpp:fetchMetadata");
    if (!validMainProducer())
        return {false, QStringLiteral("null get_producer")};
    const ProducerPtr main = getMainProducer();
    const int code = MetaHelper::fetchMetadata(main.get(), nullptr);
    if (code == 0)
        return {false, QString()};
    const QString error = QString::fromStdString(MetaHelper::getErrorInfo(main.get()));
    if (EventTracker::insertPath(path()))
        EventTracker::getInstance()->trackEvent(MetadataErrorEvent::name, MetadataErrorEvent::properties(*this, error));
    return {true, error};
}

// ---------------------------------------------------------------------------------------------
// Producer pass-through

std::string ZKSourceBase::get_string(const char *name) const
{
    const ProducerPtr main = getMainProducer();
    if (!main || !main->get_properties())
        return {};
    const char *text = main->get(name);
    return text ? std::string(text) : std::string();
}

mlt_producer ZKSourceBase::get_producer() const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_producer() : nullptr;
}

mlt_service ZKSourceBase::get_service() const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_service() : nullptr;
}

int ZKSourceBase::set_in_and_out(std::int64_t in, std::int64_t out)
{
    int status = 0;
    for (const ProducerPtr &producer : getAllProducer()) {
        // The engine answers null when it took the range.
        if (producer && producer->set_in_and_out(in, out) != nullptr)
            status = -1;
    }
    notifyEventListeners([this](IZKSourceEventListener &listener) { listener.onInOutChanged(*this); });
    return status;
}

std::int64_t ZKSourceBase::get_in() const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_in() : 0;
}

std::int64_t ZKSourceBase::get_out() const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_out() : 0;
}

std::int64_t ZKSourceBase::get_length() const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_length() : 0;
}

mlt_rect ZKSourceBase::get_text_rect() const
{
    // Only a text producer answers the event; every other one leaves the rectangle as it was.
    mlt_rect rect{0.0, 0.0, 0.0, 0.0, 0.0};
    if (const ProducerPtr main = getMainProducer())
        main->fire_event("producer-text-rect", &rect);
    return rect;
}

// ---------------------------------------------------------------------------------------------
// Generic property access

int ZKSourceBase::writeAll(const char *name, const QByteArray &values,
                           const std::function<int(Mlt::Producer &)> &write)
{
    pc_editor::DebugLogger() << BridgeLogHead::make("setProps", __LINE__).constData() << "set " << name
                             << ". Values: " << values.constData();
    int status = 0;
    for (const ProducerPtr &producer : getAllProducer()) {
        if (!producer)
            continue;
        const int result = write(*producer);
        if (result != 0) {
            pc_editor::ErrorLogger() << BridgeLogHead::make("setProps", __LINE__).constData() << "set " << name
                                     << " failed.";
            status = result;
        }
    }
    return status;
}

int ZKSourceBase::set(const char *name, const char *value)
{
    return writeAll(name, valuesText(value), [&](Mlt::Producer &p) { return p.set(name, value); });
}

int ZKSourceBase::set(const char *name, int value)
{
    return writeAll(name, valuesText(value), [&](Mlt::Producer &p) { return p.set(name, value); });
}

int ZKSourceBase::set(const char *name, std::int64_t value)
{
    return writeAll(name, valuesText(value), [&](Mlt::Producer &p) { return p.set(name, value); });
}

int ZKSourceBase::set(const char *name, double value)
{
    return writeAll(name, valuesText(value), [&](Mlt::Producer &p) { return p.set(name, value); });
}

int ZKSourceBase::set(const char *name, void *value, int size, mlt_destructor destructor, mlt_serialiser serialiser)
{
    const QByteArray values = "0x" + QByteArray::number(reinterpret_cast<quintptr>(value), 16) + ", " +
                              valuesText(size, int(destructor != nullptr), int(serialiser != nullptr));
    if (!destructor || !value)
        return writeAll(name, values, [&](Mlt::Producer &p) { return p.set(name, value, size, destructor, serialiser); });
    // Every producer that stores the item holds a share of it, so that it is destroyed once.
    return writeAll(name, values, [&](Mlt::Producer &p) {
        // A producer that holds the item already keeps its one share.
        const bool held = p.get_data(name) == value;
        if (!held)
            SharedPropertyData::addShare(value, destructor);
        const int result = p.set(name, value, size, &SharedPropertyData::release, serialiser);
        if (result != 0 && !held)
            SharedPropertyData::withdrawShare(value);
        return result;
    });
}

int ZKSourceBase::set(const char *name, mlt_color value)
{
    return writeAll(name, valuesText(value), [&](Mlt::Producer &p) { return p.set(name, value); });
}

int ZKSourceBase::set(const char *name, mlt_rect value)
{
    return writeAll(name, valuesText(value), [&](Mlt::Producer &p) { return p.set(name, value); });
}

int ZKSourceBase::set(const char *name, double x, double y, double w, double h, double opacity)
{
    return writeAll(name, valuesText(x, y, w, h, opacity),
                    [&](Mlt::Producer &p) { return p.set(name, x, y, w, h, opacity); });
}

const char *ZKSourceBase::get(const char *name) const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get(name) : nullptr;
}

int ZKSourceBase::get_int(const char *name) const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_int(name) : 0;
}

std::int64_t ZKSourceBase::get_int64(const char *name) const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_int64(name) : 0;
}

double ZKSourceBase::get_double(const char *name) const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_double(name) : 0.0;
}

void *ZKSourceBase::get_data(const char *name, int &size) const
{
    size = 0;
    const ProducerPtr main = getMainProducer();
    return main ? main->get_data(name, size) : nullptr;
}

void *ZKSourceBase::get_data(const char *name) const
{
    const ProducerPtr main = getMainProducer();
    return main ? main->get_data(name) : nullptr;
}

void *ZKSourceBase::get_data(int index, int &size) const
{
    size = 0;
    const ProducerPtr main = getMainProducer();
    return main ? main->get_data(index, size) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Filters, purge, locks and events

int ZKSourceBase::attach(Mlt::Filter &filter)
{
    const ProducerPtr main = getMainProducer();
    return main ? main->attach(filter) : 1;
}

int ZKSourceBase::detach(Mlt::Filter &filter)
{
    const ProducerPtr main = getMainProducer();
    return main ? main->detach(filter) : 1;
}

void ZKSourceBase::purge()
{
    for (const ProducerPtr &producer : getAllProducer()) {
        if (producer)
            producer->purge();
    }
}

void ZKSourceBase::lock()
{
    for (const ProducerPtr &producer : getAllProducer()) {
        if (producer)
            producer->lock();
    }
}

void ZKSourceBase::unlock()
{
    for (const ProducerPtr &producer : getAllProducer()) {
        if (producer)
            producer->unlock();
    }
}

void ZKSourceBase::fire_event(const char *name, void *a, void *b, void *c, void *d)
{
    for (const ProducerPtr &producer : getAllProducer()) {
        if (producer)
            producer->fire_event(name, a, b, c, d);
    }
}

bool ZKSourceBase::init()
{
    // Nothing to prepare: every producer was opened by the constructor.
    return true;
}
