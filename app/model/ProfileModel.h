#pragma once

#include "ZKProfile.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

// The output profile of a project: audio and video format, the canvas ratio the user chose and
// the export choices that travel with the project. A default one is also the program's standard
// engine profile (1920x1080, 30 fps, 48000 Hz stereo, 8-bit SDR).
class ProfileModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int channels READ channels WRITE setChannels NOTIFY channelsChanged FINAL)
    Q_PROPERTY(int frequency READ frequency WRITE setFrequency NOTIFY frequencyChanged FINAL)
    Q_PROPERTY(int framerate READ framerate WRITE setFramerate NOTIFY framerateChanged FINAL)
    Q_PROPERTY(qint64 bitrate READ bitrate WRITE setBitrate NOTIFY bitrateChanged FINAL)
    Q_PROPERTY(int width READ width NOTIFY widthChanged FINAL)
    Q_PROPERTY(int height READ height NOTIFY heightChanged FINAL)
    // A pc_editor::VideoConfig::CanvasRatioType value, kept as a plain integer.
    Q_PROPERTY(int canvasRadioType READ canvasRadioType WRITE setCanvasRadioType NOTIFY canvasRadioTypeChanged FINAL)
    Q_PROPERTY(bool preciseStitcher READ preciseStitcher WRITE setPreciseStitcher NOTIFY preciseStitcherChanged FINAL)

public:
    // Colour-space codes: three code points of the colour description packed into one integer.
    static constexpr int SDR_Rec709 = 65793;
    static constexpr int HDR_BT2020_HLG = 594441;
    static constexpr int CanvasRatio16_9 = 5;

    explicit ProfileModel(QObject *parent = nullptr);
    // Takes channels, frame rate, frequency, size and colour space only; no parent.
    ProfileModel(const ProfileModel &other);
    ProfileModel &operator=(const ProfileModel &) = delete;
    ~ProfileModel() override;

    int channels() const { return m_channels; }
    void setChannels(int channels);
    int frequency() const { return m_frequency; }
    void setFrequency(int frequency);
    int framerate() const { return m_framerate; }
    void setFramerate(int framerate);
    qint64 bitrate() const { return m_bitrate; }
    void setBitrate(long long bitrate);
    int width() const { return m_width; }
    void setWidth(int width);
    int height() const { return m_height; }
    void setHeight(int height);
    int colorDepth() const { return m_colorDepth; }
    void setColorDepth(int depth);
    int deNoiseType() const { return m_deNoiseType; }
    void setDeNoiseType(int type) { m_deNoiseType = type; }
    bool preciseStitcher() const { return m_preciseStitcher; }
    void setPreciseStitcher(bool precise);
    bool canvasManualChanged() const { return m_canvasManualChanged; }
    void setCanvasManualChanged(bool changed) { m_canvasManualChanged = changed; }
    bool dolbyVision() const { return m_dolbyVision; }
    void setDolbyVision(bool dolbyVision) { m_dolbyVision = dolbyVision; }
    int colorSpace() const { return m_colorSpace; }
    void setColorSpace(int colorSpace);
    int canvasRadioType() const { return m_canvasRadioType; }
    void setCanvasRadioType(int type);

    bool is10bitDepth() const;
    bool isHdr() const;

    // A new engine profile as the model stands now; later changes of the model do not reach it.
    std::shared_ptr<ZKProfile> createZKProfile() const;

    void fillJsonObject(QJsonObject *json) const;
    // Starts from the defaults; missing or mistyped keys give 0 where the saved form always has
    // them, the default where it may lack them.
    static std::shared_ptr<ProfileModel> loadFromJsonObject(const QJsonObject &json);

signals:
    void channelsChanged();
    void frequencyChanged();
    void framerateChanged();
    void bitrateChanged();
    void widthChanged();
    void heightChanged();
    void canvasRadioTypeChanged();
    void preciseStitcherChanged();
    void colorDepthChanged();
    void colorSpaceChanged();

private:
    int m_channels = 2;
    int m_frequency = 48000;
    int m_framerate = 30;
    qint64 m_bitrate = 0;
    int m_width = 1920;
    int m_height = 1080;
    int m_colorDepth = 8;
    int m_deNoiseType = 0;
    bool m_preciseStitcher = false;
    bool m_canvasManualChanged = false;
    bool m_dolbyVision = false;
    int m_colorSpace = SDR_Rec709;
    int m_canvasRadioType = CanvasRatio16_9;
};

using ProfileModelPtr = std::shared_ptr<ProfileModel>;
