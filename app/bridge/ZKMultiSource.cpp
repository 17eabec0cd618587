#include "ZKMultiSource.h"

#include "StreamLogger.h"
#include "VideoInfoUtils.h"

#include <cstring>

namespace {

constexpr const char *kAudioIndex = "meta.media.audio_index";
constexpr const char *kVideoOff = "video_off";

} // namespace

ZKSource::ProducerPtr ZKMultiSource::openMain(const std::shared_ptr<ZKProfile> &profile, const char *path)
{
    auto main = ZKSource::openProducer(profile, path);
    main->set(kAudioIndex, 0);
    return main;
}

// One producer per extra audio item of the file, in the file's order. Embedded streams are all
// opened as stream 1: the items do not say which stream they stand for.
QList<ZKSource::ProducerPtr> ZKMultiSource::openExtraAudio(const std::shared_ptr<ZKProfile> &profile, const char *path)
{
    QList<ZKSource::ProducerPtr> producers;
    const auto items = VideoInfoUtils::getVideoExtraAudioInfo(QString::fromUtf8(path ? path : ""));
    if (items.empty())
        pc_editor::ErrorLogger() << "Logic error! Don't have extra audio info.";
    for (const VideoExtraAudioItem &item : items) {
        switch (item.getExtraAudioType()) {
        case VideoExtraAudioItem::EmbeddedStream: {
            auto producer = ZKSource::openProducer(profile, path);
            producer->set(kVideoOff, 1);
            producer->set(kAudioIndex, 1);
            producers.append(producer);
            break;
        }
        case VideoExtraAudioItem::SeparateFile:
            producers.append(ZKSource::openProducer(profile, item.getPath().toUtf8().constData()));
            break;
        default:
            pc_editor::ErrorLogger() << "Logic error! Don't have extra audio info.";
            break;
        }
    }
    return producers;
}

ZKMultiSource::ZKMultiSource(std::shared_ptr<ZKProfile> profile, const char *path)
    : ZKSource(profile, openMain(profile, path), openExtraAudio(profile, path))
{
}

ZKMultiSource::~ZKMultiSource() = default;

int ZKMultiSource::set(const char *name, int value)
{
    if (!name || std::strcmp(name, kVideoOff) != 0)
        return ZKSource::set(name, value);
    const ProducerPtr main = getMainProducer();
    if (!main) {
        pc_editor::ErrorLogger() << "Logic error! Don't have producers.";
        return -1;
    }
    return main->set(name, value);
}

void ZKMultiSource::printInfo() const
{
    ZKSource::printInfo();
    const std::vector<ProducerPtr> producers = getAllProducer();
    if (producers.size() <= 1)
        return;
    pc_editor::InfoLogger() << "[MLT] --- Extra Audio Tracks: " << int(producers.size() - 1) << " ---";
    for (size_t index = 1; index < producers.size(); ++index) {
        if (!producers[index]->get_producer())
            continue;
        pc_editor::InfoLogger() << "[MLT]   Track[" << int(index) << "]:";
        printProducerInfo(producers[index]);
    }
}
