#pragma once

#include "FragmentModel.h"

#include <memory>

namespace api {
class AudioResourceBase;
}

// A piece of music or sound on a track of the audio tractor. Its fades live as a fade filter in
// its own filter list, so that the engine applies them and the project file carries them inside
// "filters"; without fades the clip has no fade filter at all.
class AudioSourceModel : public FragmentModel
{
    Q_OBJECT
    Q_PROPERTY(bool fadeIn READ fadeIn NOTIFY fadeInChanged FINAL)
    Q_PROPERTY(bool fadeOut READ fadeOut NOTIFY fadeOutChanged FINAL)
    Q_PROPERTY(double fadeInDuration READ fadeInDuration CONSTANT)
    Q_PROPERTY(double fadeOutDuration READ fadeOutDuration CONSTANT)

public:
    explicit AudioSourceModel(QObject *parent = nullptr);
    // Clones the fade filter with the other filters and shares the library entry.
    AudioSourceModel(const AudioSourceModel &other);
    ~AudioSourceModel() override;

    bool fadeIn() const;
    bool fadeOut() const;
    // Both notify even when nothing changed. Recording for undo needs the editing facade and
    // the undo manager, which this build does not have yet: the flag is accepted and ignored.
    void setFadeIn(bool fadeIn, bool recordUndo);
    void setFadeOut(bool fadeOut, bool recordUndo);
    // Undo and redo set a switch back through these; nothing is recorded.
    void onUndoSetFadeIn(bool fadeIn);
    void onUndoSetFadeOut(bool fadeOut);
    // Writes both switches into the filter list, adding or dropping the fade filter.
    void commitAudioFadeInAndFadeOut(bool fadeIn, bool fadeOut);
    // In engine positions.
    double fadeInDuration() const;
    double fadeOutDuration() const;

    void setAudioResourceModelPtr(std::shared_ptr<api::AudioResourceBase> resource);
    std::shared_ptr<api::AudioResourceBase> getAudioResourceModelPtr() const;

    void fillJsonObject(QJsonObject *json) const override;
    void printInfo() const override;
    // Only whether a file is at the path: music files are not tracked by content.
    bool mediaSourceExists() const override;
    Q_INVOKABLE ZKDramaTractorType tractorType() const override;
    // A lost file plays as silence from the placeholder file.
    CreateSourcePath getCreateSourcePath(qint64 draftId, bool flag) const override;
    void syncData(std::shared_ptr<ZKSource> source, std::shared_ptr<ZKProfile> profile) override;
    // The length of the file in engine positions; 0 when it is missing or cannot be opened.
    qint64 getTotalLength(std::shared_ptr<ZKProfile> profile) override;
    FragmentModel *clone() const override;

    // Never null. The clip is handed to the main thread unless the application is exiting.
    static std::shared_ptr<AudioSourceModel> loadFromJsonObject(const QJsonObject &json);

signals:
    void fadeInChanged();
    void fadeOutChanged();

private:
    std::shared_ptr<api::AudioResourceBase> m_audioResource;
    double m_fadeInSeconds = 2.0;
    double m_fadeOutSeconds = 2.0;
};

using AudioSourceModelPtr = std::shared_ptr<AudioSourceModel>;
