#pragma once

#include "FilterExtraModel.h"
#include "FragmentDataModel.h"
#include "SourcePathFrom.h"
#include "TrackingFileInfo.h"
#include "ZKDramaTractorType.h"
#include "ZKInvisibility.h"
#include "ZKSourceType.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

class ZKProfile;
class ZKSource;

// One clip of a track: which file it plays and which part of it (positions in engine ticks of
// 1/30000 s), where it sits on its track, its switches and a few view values of the timeline.
// The clip kinds derive from it; it builds and configures the engine source that plays it.
class FragmentModel : public FilterExtraModel
{
    Q_OBJECT
    Q_PROPERTY(ZKSourceType sourceType READ sourceType WRITE setSourceType NOTIFY sourceTypeChanged FINAL)
    Q_PROPERTY(QString path READ path NOTIFY pathChanged FINAL)
    Q_PROPERTY(qint64 frameIn READ frameIn WRITE setFrameIn NOTIFY frameInChanged FINAL)
    Q_PROPERTY(qint64 frameOut READ frameOut WRITE setFrameOut NOTIFY frameOutChanged FINAL)
    Q_PROPERTY(qint64 length READ length WRITE setLength NOTIFY lengthChanged FINAL)
    Q_PROPERTY(qint64 originLength READ originLength WRITE setOriginLength FINAL)
    Q_PROPERTY(qint64 trackFrameIn READ trackFrameIn WRITE setTrackFrameIn NOTIFY trackFrameInChanged FINAL)
    Q_PROPERTY(qint64 trackFrameOut READ trackFrameOut NOTIFY trackFrameOutChanged FINAL)
    Q_PROPERTY(bool loop READ loop WRITE setLoop NOTIFY loopChanged FINAL)
    Q_PROPERTY(qint64 blankIn READ blankIn WRITE setBlankIn NOTIFY blankInChanged FINAL)
    Q_PROPERTY(qint64 blankOut READ blankOut WRITE setBlankOut NOTIFY blankOutChanged FINAL)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged FINAL)
    Q_PROPERTY(bool audioOff READ audioOff WRITE setAudioOff NOTIFY audioOffChanged FINAL)
    Q_PROPERTY(bool videoOff READ videoOff WRITE setVideoOff NOTIFY videoOffChanged FINAL)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged FINAL)
    Q_PROPERTY(ZKInvisibility visibility READ visibility WRITE setVisibility NOTIFY visibilityChanged FINAL)
    Q_PROPERTY(bool audioVisibility READ audioVisibility NOTIFY audioVisibilityChanged FINAL)
    Q_PROPERTY(qint64 zkOriginLength READ originLength WRITE setOriginLength NOTIFY originLengthChanged FINAL)
    Q_PROPERTY(bool mediaSourceExists READ mediaSourceExists NOTIFY mediaSourceExistsChanged FINAL)

public:
    using CreateSourcePath = std::pair<QString, SourcePathFrom>;

    explicit FragmentModel(QObject *parent = nullptr);
    // Copies the named values, the filters and the range; the view values start afresh and the
    // copy has no parent.
    FragmentModel(const FragmentModel &other);
    FragmentModel &operator=(const FragmentModel &) = delete;
    ~FragmentModel() override;

    void fillJsonObject(QJsonObject *json) const override;
    void printInfo() const override;
    virtual bool mediaSourceExists() const;
    virtual ZKDramaTractorType tractorType() const = 0;
    // An empty path is refused; the flag is for the clip kinds.
    virtual void setPath(TrackingFileInfo info, bool flag);
    virtual CreateSourcePath getCreateSourcePath(qint64 draftId, bool flag) const;
    // A still can be stretched on both sides without running out of source.
    Q_INVOKABLE virtual bool clipDirectionUnlimite() const;
    virtual bool selected() const;
    virtual void setSelected(bool selected);
    // The bare source, then the clip's state pushed onto it; the caller owns the source.
    virtual std::shared_ptr<ZKSource> createZKSource(std::shared_ptr<ZKProfile> profile, CreateSourcePath path);
    virtual std::shared_ptr<ZKSource> makeZKSourcePtr(std::shared_ptr<ZKProfile> profile, CreateSourcePath path);
    virtual void syncData(std::shared_ptr<ZKSource> source, std::shared_ptr<ZKProfile> profile);
    virtual qint64 getTotalLength(std::shared_ptr<ZKProfile> profile);
    virtual std::shared_ptr<FragmentDataModel> fragmentDataModel();
    // A new heap copy of the clip's own kind.
    virtual FragmentModel *clone() const = 0;

    ZKSourceType sourceType() const { return m_sourceType; }
    void setSourceType(ZKSourceType type);
    Q_INVOKABLE TrackingFileInfo getTrackingFileInfo() const { return m_trackingFileInfo; }
    Q_INVOKABLE QString path() const { return m_path; }

    qint64 frameIn() const { return m_frameIn; }
    // A negative value moves the whole range so that it starts at 0.
    void setFrameIn(qint64 frameIn);
    qint64 frameOut() const { return m_frameOut; }
    void setFrameOut(qint64 frameOut);
    qint64 length() const { return m_length; }
    void setLength(qint64 length);
    void reloadLength();
    void reloadFrameOut();

    qint64 trackFrameIn() const { return m_trackFrameIn; }
    void setTrackFrameIn(qint64 trackFrameIn);
    qint64 trackFrameOut() const;
    qint64 blankIn() const { return m_blankIn; }
    void setBlankIn(qint64 blankIn);
    qint64 blankOut() const { return m_blankOut; }
    void setBlankOut(qint64 blankOut);
    double speed() const { return m_speed; }
    void setSpeed(double speed);
    qint64 originLength() const { return m_originLength; }
    void setOriginLength(qint64 originLength);
    qint64 seekPosition() const { return m_seekPosition; }
    void setSeekPosition(qint64 seekPosition);
    qint64 scrollDistance() const { return m_scrollDistance; }
    void setScrollDistance(qint64 scrollDistance);
    double scaleRatio() const { return m_scaleRatio; }
    void setScaleRatio(double scaleRatio);

    // Kept in the named values "eof", "audio_off" and "video_off"; the setters always notify.
    bool loop() const;
    void setLoop(bool loop);
    bool audioOff() const;
    void setAudioOff(bool audioOff);
    bool videoOff() const;
    void setVideoOff(bool videoOff);

    ZKInvisibility visibility() const;
    void setVisibility(ZKInvisibility visibility);
    bool audioVisibility() const;

    Q_INVOKABLE bool isImage() const { return isImage(m_sourceType); }
    Q_INVOKABLE bool isVideo() const { return isVideo(m_sourceType); }
    Q_INVOKABLE bool isAudio() const { return isAudio(m_sourceType); }
    Q_INVOKABLE bool isText() const { return isText(m_sourceType); }
    // The tests are independent: a value may pass more than one.
    static bool isImage(const ZKSourceType &type);
    static bool isVideo(const ZKSourceType &type);
    static bool isAudio(const ZKSourceType &type);
    static bool isText(const ZKSourceType &type);

    // Whether the clip's filters may be attached to its engine source.
    bool canCreateZKFilter() const;

    // Missing keys give 0 or empty, except "speed", which keeps the construction default.
    static void loadFromJsonObject(std::shared_ptr<FragmentModel> fragment, const QJsonObject &json);

signals:
    void sourceTypeChanged();
    void pathChanged();
    void frameInChanged();
    void frameOutChanged();
    void lengthChanged();
    void trackFrameInChanged();
    void trackFrameOutChanged();
    void loopChanged();
    void blankInChanged();
    void blankOutChanged();
    void speedChanged();
    void audioOffChanged();
    void videoOffChanged();
    void selectedChanged();
    void visibilityChanged();
    void audioVisibilityChanged();
    void originLengthChanged();
    void mediaSourceExistsChanged();
    void seekPositonChanged();
    void scrollDistanceChanged();
    void scaleRatioChanged();

private:
    void setFlagValue(const QString &name, bool on);
    bool flagValue(const QString &name) const;

    ZKSourceType m_sourceType = ZKSourceTypeNone;
    TrackingFileInfo m_trackingFileInfo;
    QString m_path;
    qint64 m_frameIn = 0;
    qint64 m_frameOut = 0;
    double m_speed = 1.0;
    qint64 m_length = 0;
    qint64 m_trackFrameIn = 0;
    qint64 m_blankIn = 0;
    qint64 m_blankOut = 0;
    qint64 m_originLength = 0;
    qint64 m_seekPosition = 0;
    qint64 m_scrollDistance = 0;
    double m_scaleRatio = 1.0;
    bool m_selected = false;
};

using FragmentModelPtr = std::shared_ptr<FragmentModel>;
