#include "ZKMultiSource.h"

#include "BridgeLogHead.h"
#include "StreamLogger.h"
#include "VideoInfoUtils.h"

#include <cstring>

namespace {

constexpr const char *kAudioIndex = "meta.media.audio_index";
constexpr const char *kVideoOff = "video_off";

} // namespace

ZKMultiSource::ZKMultiSource(std::shared_ptr<ZKProfile> profile, const char *path)
    : ZKSourceBase(profile)
{
    openProducers(profile, path);
}

ZKMultiSource::~ZKMultiSource() = default;

void ZKMultiSource::openProducers(const std::shared_ptr<ZKProfile> &profile, const char *path)
{
    ProducerPtr main = openProducer(profile, path);
    main->set(kAudioIndex, 0);
    _vecProducer.push_back(main);

    const auto items = VideoInfoUtils::getVideoExtraAudioInfo(QString::fromUtf8(path ? path : ""));
    if (items.empty())
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Logic error! Don't have extra audio info.";
    // The k-th embedded item stands for the file's audio stream k: stream 0 is the main
    // producer's, and the items list the further streams in order.
    int embeddedStream = 0;
    for (const VideoExtraAudioItem &item : items) {
        switch (item.getExtraAudioType()) {
        case VideoExtraAudioItem::EmbeddedStream: {
            ProducerPtr producer = openProducer(profile, path);
            producer->set(kVideoOff, 1);
            producer->set(kAudioIndex, ++embeddedStream);
            _vecProducer.push_back(producer);
            break;
        }
        case VideoExtraAudioItem::SeparateFile:
            _vecProducer.push_back(openProducer(profile, item.getPath().toUtf8().constData()));
            break;
        default:
            pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Logic error! Don't have extra audio info.";
            break;
        }
    }
}

ZKSource::ProducerPtr ZKMultiSource::getMainProducer() const
{
    if (_vecProducer.empty()) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Logic error! _vecProducer is empty.";
        return nullptr;
    }
    return _vecProducer.front();
}

std::vector<ZKSource::ProducerPtr> ZKMultiSource::getAllProducer() const
{
    return _vecProducer;
}

int ZKMultiSource::set(const char *name, int value)
{
    if (!name || std::strcmp(name, kVideoOff) != 0)
        return ZKSourceBase::set(name, value);
    if (_vecProducer.empty()) {
        pc_editor::ErrorLogger() << ZK_LOG_HEAD << "Logic error! Don't have producers.";
        return -1;
    }
    return _vecProducer.front()->set(name, value);
}

void ZKMultiSource::printInfo() const
{
    ZKSourceBase::printInfo();
    if (_vecProducer.size() <= 1)
        return;
    pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT] --- Extra Audio Tracks: " << int(_vecProducer.size() - 1)
                            << " ---";
    for (size_t index = 1; index < _vecProducer.size(); ++index) {
        if (!_vecProducer[index] || !_vecProducer[index]->get_producer())
            continue;
        pc_editor::InfoLogger() << ZK_LOG_HEAD << "[MLT]   Track[" << int(index) << "]:";
        printProducerInfo(_vecProducer[index]);
    }
}
