#include "AudioSourceModel.h"

#include "AppStatusInfo.h"
#include "AudioFadeInFilterModel.h"
#include "MediaLostResource.h"
#include "StreamLogger.h"
#include "ZKSource.h"
#include "ZKSourceFactory.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr double kPositionsPerSecond = 30000.0;

} // namespace

AudioSourceModel::AudioSourceModel(QObject *parent)
    : FragmentModel(parent)
{
    setSourceType(ZKSourceTypeAudioNormal);
}

AudioSourceModel::AudioSourceModel(const AudioSourceModel &other)
    : FragmentModel(other)
{
    setFadeIn(other.fadeIn(), false);
    setFadeOut(other.fadeOut(), false);
    m_audioResource = other.m_audioResource;
}

AudioSourceModel::~AudioSourceModel() = default;

bool AudioSourceModel::fadeIn() const
{
    const auto fade = getFilterModel<AudioFadeInFilterModel>();
    return fade && fade->fadeIn()->boolValue();
}

bool AudioSourceModel::fadeOut() const
{
    const auto fade = getFilterModel<AudioFadeInFilterModel>();
    return fade && fade->fadeOut()->boolValue();
}

void AudioSourceModel::commitAudioFadeInAndFadeOut(bool fadeIn, bool fadeOut)
{
    if (!fadeIn && !fadeOut) {
        setFilterModel<AudioFadeInFilterModel>(nullptr);
        return;
    }
    auto fade = getFilterModel<AudioFadeInFilterModel>();
    if (!fade) {
        fade = std::make_shared<AudioFadeInFilterModel>();
        setFilterModel(fade);
    }
    fade->fadeIn()->setBool(fadeIn);
    fade->fadeOut()->setBool(fadeOut);
}

void AudioSourceModel::setFadeIn(bool fadeIn, bool)
{
    commitAudioFadeInAndFadeOut(fadeIn, this->fadeOut());
    emit fadeInChanged();
}

void AudioSourceModel::setFadeOut(bool fadeOut, bool)
{
    commitAudioFadeInAndFadeOut(this->fadeIn(), fadeOut);
    emit fadeOutChanged();
}

void AudioSourceModel::onUndoSetFadeIn(bool fadeIn)
{
    commitAudioFadeInAndFadeOut(fadeIn, this->fadeOut());
    emit fadeInChanged();
}

void AudioSourceModel::onUndoSetFadeOut(bool fadeOut)
{
    commitAudioFadeInAndFadeOut(this->fadeIn(), fadeOut);
    emit fadeOutChanged();
}

double AudioSourceModel::fadeInDuration() const
{
    return m_fadeInSeconds * kPositionsPerSecond;
}

double AudioSourceModel::fadeOutDuration() const
{
    return m_fadeOutSeconds * kPositionsPerSecond;
}

void AudioSourceModel::setAudioResourceModelPtr(std::shared_ptr<api::AudioResourceBase> resource)
{
    m_audioResource = std::move(resource);
}

std::shared_ptr<api::AudioResourceBase> AudioSourceModel::getAudioResourceModelPtr() const
{
    return m_audioResource;
}

ZKDramaTractorType AudioSourceModel::tractorType() const
{
    return ZKDramaTractorAudio;
}

bool AudioSourceModel::mediaSourceExists() const
{
    return QFileInfo::exists(path());
}

FragmentModel::CreateSourcePath AudioSourceModel::getCreateSourcePath(qint64, bool) const
{
    if (mediaSourceExists())
        return {path(), SourcePathFromClip};
    return {MediaLostResource::getFragmentLostTipFile(MediaLostResource::SilentAudio), SourcePathFromLostResource};
}

void AudioSourceModel::syncData(std::shared_ptr<ZKSource> source, std::shared_ptr<ZKProfile> profile)
{
    if (!source || !profile)
        return;
    if (const auto type = static_cast<ZKSourceType>(source->sourceType()); type != sourceType())
        setSourceType(type);
    // A clip without a range yet takes the whole file.
    if (frameOut() < 1) {
        setLength(source->totalLength());
        reloadFrameOut();
    }
    FragmentModel::syncData(source, profile);
    source->set_in_and_out(frameIn(), frameOut());
}

qint64 AudioSourceModel::getTotalLength(std::shared_ptr<ZKProfile>)
{
    if (!QFileInfo::exists(path()))
        return 0;
    const std::shared_ptr<ZKSource> source =
        ZKSourceFactory::create(defalutProifle(), path().toUtf8().constData(), -1);
    return source ? source->totalLength() : 0;
}

FragmentModel *AudioSourceModel::clone() const
{
    return new AudioSourceModel(*this);
}

void AudioSourceModel::fillJsonObject(QJsonObject *json) const
{
    FragmentModel::fillJsonObject(json);
}

std::shared_ptr<AudioSourceModel> AudioSourceModel::loadFromJsonObject(const QJsonObject &json)
{
    auto clip = std::make_shared<AudioSourceModel>();
    FragmentModel::loadFromJsonObject(clip, json);
    // Clips are read on the project-preparation worker; their signals belong on the main thread.
    if (QCoreApplication *app = QCoreApplication::instance();
        app && !AppStatusInfo::getInstance()->isPreparingExit())
        clip->moveToThread(app->thread());
    return clip;
}

void AudioSourceModel::printInfo() const
{
    FragmentModel::printInfo();
    pc_editor::InfoLogger() << "[Model]   fadeIn:" << fadeIn();
    pc_editor::InfoLogger() << "[Model]   fadeOut:" << fadeOut();
    pc_editor::InfoLogger() << "[Model]   fadeInDuration:" << fadeInDuration();
    pc_editor::InfoLogger() << "[Model]   fadeOutDuration:" << fadeOutDuration();
}
