#include "ZKSource.h"

#include "StreamLogger.h"

#include <algorithm>
#include <cfloat>

namespace {

constexpr int kPhotoBits = mlt_producer_photo_normal | mlt_producer_photo_sequence | mlt_producer_photo_panorama |
                           mlt_producer_photo_hdr | mlt_producer_photo_screenshot | mlt_producer_photo_live |
                           mlt_producer_photo_depth_effect;
constexpr int kVideoBits = mlt_producer_video_normal | mlt_producer_video_high_frame_rate | mlt_producer_video_timelapse;

bool holdsEngineProducer(const ZKSource::ProducerPtr &producer)
{
    return producer && producer->get_producer();
}

// Lines of a producer dump: the label, the property and how it is read.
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

void dumpItem(Mlt::Producer &producer, const DumpItem &item)
{
    pc_editor::InfoLogger line;
    line << "printProducerInfo" << item.label;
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

// The values of a set call as the debug line shows them.
template <typename Value>
void appendValue(pc_editor::DebugLogger &line, Value value)
{
    line << value;
}

} // namespace

ZKSource::ZKSource(std::shared_ptr<ZKProfile> profile, ProducerPtr mainProducer, QList<ProducerPtr> audioProducers)
    : m_profile(std::move(profile))
{
    m_producers.push_back(std::move(mainProducer));
    for (auto &producer : audioProducers) {
        if (producer)
            m_producers.push_back(std::move(producer));
    }
}

ZKSource::~ZKSource() = default;

ZKSource::ProducerPtr ZKSource::openProducer(const std::shared_ptr<ZKProfile> &profile, const char *path)
{
    if (!profile || !path)
        return std::make_shared<Mlt::Producer>();
    return std::make_shared<Mlt::Producer>(*profile, "loader", path);
}

void ZKSource::addEventListener(std::weak_ptr<IZKSourceEventListener> listener)
{
    m_listeners.push_back(std::move(listener));
}

void ZKSource::removeEventListener(std::weak_ptr<IZKSourceEventListener> listener)
{
    const auto target = listener.lock();
    std::erase_if(m_listeners, [&](const auto &entry) { return entry.lock() == target; });
}

void ZKSource::notifyEventListeners(const std::function<void(IZKSourceEventListener &)> &f)
{
    std::erase_if(m_listeners, [](const auto &entry) { return entry.expired(); });
    const auto pass = m_listeners;
    for (const auto &entry : pass) {
        if (const auto listener = entry.lock())
            f(*listener);
    }
}

void ZKSource::printInfo() const
{
    const ProducerPtr main = getMainProducer();
    if (!holdsEngineProducer(main)) {
        pc_editor::WarnLogger() << "printInfo" << "[MLT] printInfo: No valid main producer";
        return;
    }
    pc_editor::InfoLogger() << "printInfo" << "[MLT] --- MLT Layer State (Main Producer) ---";
    printProducerInfo(main);
}

void ZKSource::printProducerInfo(const ProducerPtr &producer)
{
    if (!holdsEngineProducer(producer)) {
        pc_editor::WarnLogger() << "printProducerInfo" << "[MLT]   Invalid producer";
        return;
    }
    const char *resource = producer->get("resource");
    const qint64 in = producer->get_in();
    const qint64 out = producer->get_out();
    pc_editor::InfoLogger() << "printProducerInfo" << "[MLT]   resource:" << (resource ? resource : "null");
    pc_editor::InfoLogger() << "printProducerInfo" << "[MLT]   get_in:" << in;
    pc_editor::InfoLogger() << "printProducerInfo" << "[MLT]   get_out:" << out;
    pc_editor::InfoLogger() << "printProducerInfo" << "[MLT]   duration:" << out - in + 1;
    pc_editor::InfoLogger() << "printProducerInfo" << "[MLT]   get_length:" << qint64(producer->get_length());
    pc_editor::InfoLogger() << "printProducerInfo" << "[MLT]   position:" << qint64(producer->position());
    for (const DumpItem &item : kDumpItems)
        dumpItem(*producer, item);
}

ZKSource::ProducerPtr ZKSource::getMainProducer() const
{
    return m_producers.front();
}

std::vector<ZKSource::ProducerPtr> ZKSource::getAllProducer() const
{
    std::vector<ProducerPtr> all;
    std::copy_if(m_producers.begin(), m_producers.end(), std::back_inserter(all),
                 [](const ProducerPtr &producer) { return producer != nullptr; });
    return all;
}

bool ZKSource::init()
{
    return true;
}

std::vector<Mlt::Producer *> ZKSource::liveProducers() const
{
    std::vector<Mlt::Producer *> live;
    for (const ProducerPtr &producer : getAllProducer()) {
        if (holdsEngineProducer(producer))
            live.push_back(producer.get());
    }
    return live;
}

Mlt::Producer *ZKSource::validMainProducer() const
{
    const ProducerPtr main = getMainProducer();
    return holdsEngineProducer(main) ? main.get() : nullptr;
}

QString ZKSource::path() const
{
    return QString::fromStdString(get_string("resource"));
}

mlt_producer_subtype ZKSource::sourceType() const
{
    Mlt::Producer *main = validMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << "sourceType" << "getMainProducer() returned nullptr";
        return mlt_producer_subtype_none;
    }
    return main->get_subtype();
}

mlt_producer_subtype ZKSource::get_subtype() const
{
    Mlt::Producer *main = validMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << "get_subtype" << "getMainProducer() returned nullptr";
        return mlt_producer_subtype_none;
    }
    return main->get_subtype();
}

bool ZKSource::isPhoto() const
{
    return (sourceType() & kPhotoBits) != 0;
}

bool ZKSource::isVideo() const
{
    return (sourceType() & kVideoBits) != 0;
}

bool ZKSource::isAudio() const
{
    return (sourceType() & mlt_producer_audio_normal) != 0 && !isVideo();
}

bool ZKSource::isText() const
{
    return (sourceType() & mlt_producer_text_normal) != 0;
}

bool ZKSource::isHasAudioPresent() const
{
    return isVideo() && (sourceType() & mlt_producer_audio_normal) != 0;
}

qint64 ZKSource::totalLength() const
{
    Mlt::Producer *main = validMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << "totalLength" << "getMainProducer() returned nullptr";
        return 0;
    }
    return main->get_int64("_length");
}

mlt_producer ZKSource::get_producer() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_producer() : nullptr;
}

mlt_service ZKSource::get_service() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_service() : nullptr;
}

int ZKSource::set_in_and_out(qint64 in, qint64 out)
{
    for (Mlt::Producer *producer : liveProducers())
        producer->set_in_and_out(in, out);
    notifyEventListeners([this](IZKSourceEventListener &listener) { listener.onInOutChanged(*this); });
    return 0;
}

qint64 ZKSource::get_in() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_in() : 0;
}

qint64 ZKSource::get_out() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_out() : 0;
}

qint64 ZKSource::get_length() const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_length() : 0;
}

template <typename... Values>
int ZKSource::setOnAll(const char *name, Values... values)
{
    {
        pc_editor::DebugLogger line;
        line << "setProps" << "set " << name << ". Values: ";
        (appendValue(line, values), ...);
    }
    int status = 0;
    for (Mlt::Producer *producer : liveProducers()) {
        const int result = producer->set(name, values...);
        if (result != 0) {
            pc_editor::ErrorLogger() << "set " << name << " failed.";
            status = result;
        }
    }
    return status;
}

int ZKSource::set(const char *name, const char *value)
{
    return setOnAll(name, value);
}

int ZKSource::set(const char *name, int value)
{
    return setOnAll(name, value);
}

int ZKSource::set(const char *name, std::int64_t value)
{
    return setOnAll(name, value);
}

int ZKSource::set(const char *name, double value)
{
    return setOnAll(name, value);
}

const char *ZKSource::get(const char *name) const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get(name) : nullptr;
}

int ZKSource::get_int(const char *name) const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_int(name) : 0;
}

std::int64_t ZKSource::get_int64(const char *name) const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_int64(name) : 0;
}

double ZKSource::get_double(const char *name) const
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->get_double(name) : 0.0;
}

std::string ZKSource::get_string(const char *name) const
{
    const char *text = get(name);
    return text ? std::string(text) : std::string();
}

void ZKSource::setOriginalSourcePath(const QString &path)
{
    if (Mlt::Producer *main = validMainProducer())
        main->set("originalPath", path.toUtf8().constData());
}

QString ZKSource::originalSourcePath() const
{
    return QString::fromStdString(get_string("originalPath"));
}

void ZKSource::setVectorProperty(const char *name, const Vector &value)
{
    Mlt::Producer *main = validMainProducer();
    if (!main)
        return;
    main->lock();
    main->set(name, value.toString().c_str());
    main->unlock();
}

Vector ZKSource::vectorProperty(const char *name, const Vector &fallback) const
{
    Mlt::Producer *main = validMainProducer();
    if (!main)
        return fallback;
    // The engine marks the fields the text does not give with the smallest normal double.
    const mlt_rect rect = main->get_rect(name);
    return {rect.x == DBL_MIN ? fallback.x : rect.x, rect.y == DBL_MIN ? fallback.y : rect.y};
}

void ZKSource::setScale(const Vector &scale)
{
    setVectorProperty("scale", scale);
}

Vector ZKSource::scale() const
{
    return vectorProperty("scale", {1.0, 1.0});
}

void ZKSource::setTranslate(const Vector &translate)
{
    setVectorProperty("translate", translate);
}

Vector ZKSource::translate() const
{
    return vectorProperty("translate", {0.0, 0.0});
}

int ZKSource::attach(Mlt::Filter &filter)
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->attach(filter) : -1;
}

int ZKSource::detach(Mlt::Filter &filter)
{
    Mlt::Producer *main = validMainProducer();
    return main ? main->detach(filter) : -1;
}

void ZKSource::purge()
{
    for (Mlt::Producer *producer : liveProducers())
        producer->purge();
}

void ZKSource::lock()
{
    for (Mlt::Producer *producer : liveProducers())
        producer->lock();
}

void ZKSource::unlock()
{
    for (Mlt::Producer *producer : liveProducers())
        producer->unlock();
}

void ZKSource::fire_event(const char *name, void *a, void *b, void *c, void *d)
{
    for (Mlt::Producer *producer : liveProducers())
        producer->fire_event(name, a, b, c, d);
}
