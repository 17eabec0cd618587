#include "TrackModel.h"

#include "AudioSourceModel.h"
#include "OverlayTextSourceModel.h"
#include "VideoSourceModel.h"
#include "ZKDramaSource.h"
#include "ZKSource.h"
#include "ZKSourceFactory.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kVolumeName = QStringLiteral("volume");
const QString kVisibilityName = QStringLiteral("visibilityKey");
const QString kWatermarkName = QStringLiteral("water_mark");
const QString kWatermarkPathName = QStringLiteral("originalPath");

const QString kFragmentsKey = QStringLiteral("fragments");
const QString kPreviewTrackKey = QStringLiteral("app_custom_preview_track");
const QString kSourceTypeKey = QStringLiteral("sourceType");

// The watermark always goes to this track of the cover tractor, whatever track holds its values.
constexpr int kWatermarkTrack = 1;

// A new clip of the same kind, or null for a kind that is not copied.
FragmentModelPtr copyByKind(const FragmentModelPtr &fragment)
{
    if (const auto audio = std::dynamic_pointer_cast<AudioSourceModel>(fragment))
        return std::make_shared<AudioSourceModel>(*audio);
    if (const auto video = std::dynamic_pointer_cast<VideoSourceModel>(fragment))
        return std::make_shared<VideoSourceModel>(*video);
    if (const auto text = std::dynamic_pointer_cast<OverlayTextSourceModel>(fragment))
        return std::make_shared<OverlayTextSourceModel>(*text);
    return nullptr;
}

// The clip of the kind that the element's "sourceType" names; null for any other.
FragmentModelPtr loadByKind(const QJsonObject &element)
{
    const auto type = static_cast<ZKSourceType>(element.value(kSourceTypeKey).toString().toULongLong() & 0xFFFFFFFFu);
    if (FragmentModel::isVideo(type) || FragmentModel::isImage(type))
        return VideoSourceModel::loadFromJsonObject(element);
    if (FragmentModel::isAudio(type))
        return AudioSourceModel::loadFromJsonObject(element);
    if (FragmentModel::isText(type))
        return OverlayTextSourceModel::loadFromJsonObject(element);
    return nullptr;
}

} // namespace

TrackModel::TrackModel(QObject *parent)
    : FilterExtraModel(parent)
{
    setVolume(1.0);
}

TrackModel::TrackModel(const TrackModel &other)
    : FilterExtraModel(other)
{
    for (const FragmentModelPtr &fragment : other.m_fragments) {
        if (FragmentModelPtr copy = copyByKind(fragment))
            addSourceModel(std::move(copy));
    }
    setVolume(other.volume());
    setPreviewTrack(other.isPreviewTrack());
    setPreviewing(other.previewing());
}

TrackModel::~TrackModel() = default;

void TrackModel::setFragmentList(const QList<FragmentModelPtr> &fragments)
{
    m_fragments = fragments;
    emit sourceModelsChanged();
}

FragmentDataModelPtr TrackModel::textDataModel(const FragmentModelPtr &fragment)
{
    return fragment && fragment->isText() ? fragment->fragmentDataModel() : nullptr;
}

void TrackModel::addSourceModel(FragmentModelPtr fragment)
{
    if (!fragment)
        return;
    if (FragmentDataModelPtr data = textDataModel(fragment))
        m_fragmentDataList.append(std::move(data));
    m_fragments.append(std::move(fragment));
}

void TrackModel::insertSourceModelToIndex(int index, FragmentModelPtr fragment)
{
    if (!fragment)
        return;
    const qsizetype position = std::clamp<qsizetype>(index, 0, m_fragments.size());
    if (FragmentDataModelPtr data = textDataModel(fragment)) {
        // On a track that mixes kinds the data models are fewer than the clips: the new one goes
        // after the data models of the text clips before it.
        qsizetype dataPosition = 0;
        for (qsizetype i = 0; i < position; ++i) {
            if (textDataModel(m_fragments.at(i)))
                ++dataPosition;
        }
        m_fragmentDataList.insert(std::min(dataPosition, m_fragmentDataList.size()), std::move(data));
    }
    m_fragments.insert(position, std::move(fragment));
}

void TrackModel::removeFragmentAt(int index)
{
    if (index < 0 || index >= m_fragments.size())
        return;
    const FragmentModelPtr fragment = m_fragments.takeAt(index);
    // By identity: on a track that mixes kinds the position of a data model says nothing.
    if (const FragmentDataModelPtr data = textDataModel(fragment))
        m_fragmentDataList.removeOne(data);
}

void TrackModel::removeFirst()
{
    removeFragmentAt(0);
}

void TrackModel::removeLast()
{
    removeFragmentAt(int(m_fragments.size()) - 1);
}

void TrackModel::removeAtIndex(int index)
{
    removeFragmentAt(index);
}

void TrackModel::removeSourceModel(FragmentModelPtr fragment)
{
    if (!fragment)
        return;
    m_fragments.removeAll(fragment);
    if (const FragmentDataModelPtr data = textDataModel(fragment))
        m_fragmentDataList.removeAll(data);
}

void TrackModel::removeAll()
{
    m_fragments.clear();
    m_fragmentDataList.clear();
}

FragmentModelPtr TrackModel::firstSourceModel()
{
    return m_fragments.isEmpty() ? nullptr : m_fragments.first();
}

FragmentModelPtr TrackModel::lastSourceModel()
{
    return m_fragments.isEmpty() ? nullptr : m_fragments.last();
}

FragmentModelPtr TrackModel::sourceModelAtIndex(int index)
{
    return index < 0 || index >= m_fragments.size() ? nullptr : m_fragments.at(index);
}

int TrackModel::countOfSourceModel()
{
    return int(m_fragments.size());
}

void TrackModel::moveFragment(const FragmentModelPtr &fragment, int index)
{
    const qsizetype from = fragment ? m_fragments.indexOf(fragment) : -1;
    if (from < 0)
        return;
    m_fragments.move(from, std::clamp<qsizetype>(index, 0, m_fragments.size() - 1));
}

void TrackModel::moveSourceModelToFirst(FragmentModelPtr fragment)
{
    moveFragment(fragment, 0);
}

void TrackModel::moveSourceModelToLast(FragmentModelPtr fragment)
{
    moveFragment(fragment, int(m_fragments.size()) - 1);
}

void TrackModel::moveSourceModelToIndex(FragmentModelPtr fragment, int index)
{
    moveFragment(fragment, index);
}

ZKInvisibility TrackModel::visibility() const
{
    return static_cast<ZKInvisibility>(getInt(kVisibilityName));
}

void TrackModel::setVisibility(ZKInvisibility visibility)
{
    if (visibility == this->visibility())
        return;
    setIntValue(kVisibilityName, visibility);
    emit visibilityChanged();
}

ZKInvisibility TrackModel::calculateMltTrackVisibility() const
{
    if (m_previewing)
        return m_previewTrack ? AllVisible : AllInvisible;
    return m_previewTrack ? AllInvisible : visibility();
}

bool TrackModel::takesKind(ZKDramaTractorType tractorType, const FragmentModel &fragment)
{
    switch (tractorType) {
    case ZKDramaTractorAudio: return dynamic_cast<const AudioSourceModel *>(&fragment) != nullptr;
    case ZKDramaTractorVideo: return dynamic_cast<const VideoSourceModel *>(&fragment) != nullptr;
    case ZKDramaTractorOverlay: return dynamic_cast<const OverlayTextSourceModel *>(&fragment) != nullptr;
    default: return false;
    }
}

bool TrackModel::placeFragment(const std::shared_ptr<ZKDramaSource> &drama, ZKDramaTractorType tractorType,
                               int trackIndex, const FragmentModelPtr &fragment, qint64 draftId) const
{
    const std::shared_ptr<ZKSource> source =
        fragment->createZKSource(drama->profile(), fragment->getCreateSourcePath(draftId, false));
    if (!source)
        return false;
    // The main video track is a sequence in list order; every other track places each clip at
    // its own position.
    if (tractorType == ZKDramaTractorVideo && trackIndex == 0)
        drama->addSource_tractor_track(source, tractorType, trackIndex);
    else
        drama->insertSource_tractor_track_position(source, tractorType, trackIndex, fragment->trackFrameIn());
    return true;
}

void TrackModel::createZKTrack(std::shared_ptr<ZKDramaSource> drama, ZKDramaTractorType tractorType, int trackIndex,
                               qint64 draftId)
{
    if (!drama)
        return;
    for (int i = 0; i < m_fragments.size(); ++i) {
        const FragmentModelPtr fragment = m_fragments.at(i);
        if (!fragment)
            return;
        if (takesKind(tractorType, *fragment) && !placeFragment(drama, tractorType, trackIndex, fragment, draftId))
            return;
        if (fragment->blankIn() != 0 || fragment->blankOut() != 0)
            drama->blankSource_tractor_track_clip_blankIn_blankOut(tractorType, trackIndex, i, fragment->blankIn(),
                                                                   fragment->blankOut());
        if (existAtKey(kVolumeName)) {
            drama->setTrackAudioVolume_tractor_track_volume(tractorType, trackIndex, volume());
            drama->setTractorWithVolume(tractorType, 1.0);
        }
    }
    if (tractorType == ZKDramaTractorCover && getInt(kWatermarkName) == 1)
        addWatermark(drama);
}

void TrackModel::addWatermark(const std::shared_ptr<ZKDramaSource> &drama) const
{
    // An empty drama has no frame for the watermark to span: 0 .. -1 is no range.
    const qint64 playtime = drama->getPlaytime();
    if (playtime <= 0)
        return;
    const std::shared_ptr<ZKSource> source =
        ZKSourceFactory::create(drama->profile(), getString(kWatermarkPathName).toUtf8().constData(), -1);
    source->setTranslate(Vector{getDouble(QStringLiteral("translateX")), getDouble(QStringLiteral("translateY"))});
    source->setScale(Vector{getDouble(QStringLiteral("scaleX")), getDouble(QStringLiteral("scaleY"))});
    source->set_in_and_out(0, playtime - 1);
    drama->addSource_tractor_track(source, ZKDramaTractorCover, kWatermarkTrack);
}

void TrackModel::fillJsonObject(QJsonObject *json) const
{
    if (!json)
        return;
    FilterExtraModel::fillJsonObject(json);
    QJsonArray fragments;
    // The clips of the preview track are never saved.
    if (!m_previewTrack) {
        for (const FragmentModelPtr &fragment : m_fragments) {
            if (!fragment)
                continue;
            QJsonObject object;
            fragment->fillJsonObject(&object);
            fragments.append(object);
        }
    }
    json->insert(kFragmentsKey, fragments);
    json->insert(kPreviewTrackKey, m_previewTrack);
}

std::shared_ptr<TrackModel> TrackModel::loadFromJsonObject(const QJsonObject &json)
{
    auto track = std::make_shared<TrackModel>();
    FilterExtraModel::loadFromJsonObject(track, json);
    if (json.value(kFragmentsKey).isArray()) {
        for (const QJsonValue &element : json.value(kFragmentsKey).toArray())
            track->addSourceModel(loadByKind(element.toObject()));
    }
    track->setPreviewTrack(json.value(kPreviewTrackKey).toBool(false));
    return track;
}
