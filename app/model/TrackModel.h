#pragma once

#include "FilterExtraModel.h"
#include "FragmentDataModel.h"
#include "FragmentModel.h"
#include "ZKDramaTractorType.h"
#include "ZKInvisibility.h"

#include <QJsonObject>
#include <QList>

#include <memory>

class ZKDramaSource;

// One track of a tractor: its clips in timeline order, a volume, a visibility and the two
// preview flags. Besides the clips it keeps the data models of its text clips, which on a track
// of text clips run parallel to the clips.
class TrackModel : public FilterExtraModel
{
    Q_OBJECT
    Q_PROPERTY(QList<FragmentModelPtr> fragmentList READ fragmentList WRITE setFragmentList NOTIFY sourceModelsChanged FINAL)
    Q_PROPERTY(ZKInvisibility visibility READ visibility WRITE setVisibility NOTIFY visibilityChanged FINAL)

public:
    explicit TrackModel(QObject *parent = nullptr);
    // Copies the audio, video and text clips (each as a new clip of its kind) and drops the
    // others; no parent.
    TrackModel(const TrackModel &other);
    ~TrackModel() override;

    QList<FragmentModelPtr> fragmentList() const { return m_fragments; }
    // Taken as it is; the data models stay as they were. The only list change that notifies.
    void setFragmentList(const QList<FragmentModelPtr> &fragments);

    void addSourceModel(FragmentModelPtr fragment);
    // The index is clamped to the list.
    void insertSourceModelToIndex(int index, FragmentModelPtr fragment);
    // The removals take the removed clip's own data model with it; an empty track is left alone.
    void removeFirst();
    void removeLast();
    void removeAtIndex(int index);
    // Every entry that is this same clip.
    void removeSourceModel(FragmentModelPtr fragment);
    void removeAll();
    FragmentModelPtr firstSourceModel();
    FragmentModelPtr lastSourceModel();
    FragmentModelPtr sourceModelAtIndex(int index);
    int countOfSourceModel();
    // The moves leave the data models where they are.
    void moveSourceModelToFirst(FragmentModelPtr fragment);
    void moveSourceModelToLast(FragmentModelPtr fragment);
    void moveSourceModelToIndex(FragmentModelPtr fragment, int index);
    QList<FragmentDataModelPtr> &fragmentDataList() { return m_fragmentDataList; }

    void setPreviewTrack(bool previewTrack) { m_previewTrack = previewTrack; }
    bool isPreviewTrack() const { return m_previewTrack; }
    void setPreviewing(bool previewing) { m_previewing = previewing; }
    bool previewing() const { return m_previewing; }

    ZKInvisibility visibility() const;
    void setVisibility(ZKInvisibility visibility);
    // While a clip is previewed only the preview track plays; otherwise the preview track is
    // hidden and every other track shows its own visibility.
    ZKInvisibility calculateMltTrackVisibility() const;

    // Places the clips on the engine track; stops at the first clip whose source cannot be made.
    // The watermark of the cover tractor goes on cover track 1 and spans the drama built so far.
    void createZKTrack(std::shared_ptr<ZKDramaSource> drama, ZKDramaTractorType tractorType, int trackIndex,
                       qint64 draftId);

    void fillJsonObject(QJsonObject *json) const override;
    // Never null; clips of an unknown kind are skipped.
    static std::shared_ptr<TrackModel> loadFromJsonObject(const QJsonObject &json);

signals:
    void sourceModelsChanged();
    void visibilityChanged();

private:
    // The clip's data model when it is a text clip that has one.
    static FragmentDataModelPtr textDataModel(const FragmentModelPtr &fragment);
    // Removes the clip at index and its data model.
    void removeFragmentAt(int index);
    void moveFragment(const FragmentModelPtr &fragment, int index);
    // Each tractor takes clips of one kind; the cover tractor takes none.
    static bool takesKind(ZKDramaTractorType tractorType, const FragmentModel &fragment);
    // False when the clip's engine source could not be made.
    bool placeFragment(const std::shared_ptr<ZKDramaSource> &drama, ZKDramaTractorType tractorType, int trackIndex,
                       const FragmentModelPtr &fragment, qint64 draftId) const;
    void addWatermark(const std::shared_ptr<ZKDramaSource> &drama) const;

    QList<FragmentModelPtr> m_fragments;
    QList<FragmentDataModelPtr> m_fragmentDataList;
    bool m_previewing = false;
    bool m_previewTrack = false;
};

using TrackModelPtr = std::shared_ptr<TrackModel>;
