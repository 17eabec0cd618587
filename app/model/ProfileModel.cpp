#include "ProfileModel.h"

#include <QVariant>

namespace {

const QString kChannels = QStringLiteral("channels");
const QString kFrequency = QStringLiteral("frequency");
const QString kFramerate = QStringLiteral("framerate");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");
const QString kBitrate = QStringLiteral("bitrate");
const QString kPreciseStitcher = QStringLiteral("preciseStitcher");
const QString kCanvasRadioType = QStringLiteral("canvasRadioType");
const QString kCanvasManualChanged = QStringLiteral("canvasManual_changed");
const QString kColorSpace = QStringLiteral("colorSpace");
const QString kColorDepth = QStringLiteral("colorDepth");
// Written only by the export queue into its own copies of a project.
const QString kDenoiseType = QStringLiteral("denoiseType");
const QString kEnableDolbyVision = QStringLiteral("enableDolbyVision");

// Stores the value and tells whether it changed.
template <typename Value>
bool assign(Value &field, Value value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// The default size is the 16:9 canvas at 1080p: the canvas configuration that derives sizes
// from ratio items is not part of this program yet, so its result stands in the field defaults.
ProfileModel::ProfileModel(QObject *parent)
    : QObject(parent)
{
}

ProfileModel::ProfileModel(const ProfileModel &other)
    : QObject(nullptr)
{
    setChannels(other.channels());
    setFramerate(other.framerate());
    setFrequency(other.frequency());
    setWidth(other.width());
    setHeight(other.height());
    setColorSpace(other.colorSpace());
}

ProfileModel::~ProfileModel() = default;

void ProfileModel::setChannels(int channels)
{
    if (assign(m_channels, channels))
        emit channelsChanged();
}

void ProfileModel::setFrequency(int frequency)
{
    if (assign(m_frequency, frequency))
        emit frequencyChanged();
}

void ProfileModel::setFramerate(int framerate)
{
    if (assign(m_framerate, framerate))
        emit framerateChanged();
}

void ProfileModel::setBitrate(long long bitrate)
{
    if (assign(m_bitrate, qint64(bitrate)))
        emit bitrateChanged();
}

void ProfileModel::setWidth(int width)
{
    if (assign(m_width, width))
        emit widthChanged();
}

void ProfileModel::setHeight(int height)
{
    if (assign(m_height, height))
        emit heightChanged();
}

void ProfileModel::setColorDepth(int depth)
{
    if (assign(m_colorDepth, depth))
        emit colorDepthChanged();
}

void ProfileModel::setPreciseStitcher(bool precise)
{
    if (assign(m_preciseStitcher, precise))
        emit preciseStitcherChanged();
}

void ProfileModel::setColorSpace(int colorSpace)
{
    if (assign(m_colorSpace, colorSpace))
        emit colorSpaceChanged();
}

void ProfileModel::setCanvasRadioType(int type)
{
    if (assign(m_canvasRadioType, type))
        emit canvasRadioTypeChanged();
}

bool ProfileModel::is10bitDepth() const
{
    return m_colorDepth == 10;
}

bool ProfileModel::isHdr() const
{
    return m_colorSpace == HDR_BT2020_HLG;
}

std::shared_ptr<ZKProfile> ProfileModel::createZKProfile() const
{
    auto profile = std::make_shared<ZKProfile>();
    profile->set_channels(m_channels);
    profile->set_frequency(m_frequency);
    profile->set_frame_rate(double(m_framerate));
    profile->set_width(m_width);
    profile->set_height(m_height);
    if (m_colorDepth != 0)
        profile->set_color_depth(m_colorDepth);
    if (m_colorSpace != 0)
        profile->set_colorspace(m_colorSpace);
    // Dolby Vision is delivered as HLG whatever the project's own colour space.
    if (m_dolbyVision)
        profile->set_colorspace(HDR_BT2020_HLG);
    return profile;
}

void ProfileModel::fillJsonObject(QJsonObject *json) const
{
    if (!json)
        return;
    json->insert(kChannels, m_channels);
    json->insert(kFrequency, m_frequency);
    json->insert(kFramerate, m_framerate);
    json->insert(kWidth, m_width);
    json->insert(kHeight, m_height);
    json->insert(kBitrate, m_bitrate);
    json->insert(kPreciseStitcher, m_preciseStitcher);
    json->insert(kCanvasRadioType, m_canvasRadioType);
    json->insert(kCanvasManualChanged, m_canvasManualChanged);
    json->insert(kColorSpace, m_colorSpace);
    json->insert(kColorDepth, m_colorDepth);
}

std::shared_ptr<ProfileModel> ProfileModel::loadFromJsonObject(const QJsonObject &json)
{
    auto model = std::make_shared<ProfileModel>();
    model->m_channels = json.value(kChannels).toInt();
    model->m_frequency = json.value(kFrequency).toInt();
    model->m_framerate = json.value(kFramerate).toInt();
    model->m_width = json.value(kWidth).toInt();
    model->m_height = json.value(kHeight).toInt();
    model->m_preciseStitcher = json.value(kPreciseStitcher).toBool();
    if (json.contains(kColorDepth))
        model->m_colorDepth = json.value(kColorDepth).toInt();
    model->m_deNoiseType = json.value(kDenoiseType).toInt();
    model->m_canvasManualChanged = json.value(kCanvasManualChanged).toBool();
    model->m_dolbyVision = json.value(kEnableDolbyVision).toBool();
    if (json.contains(kColorSpace))
        model->m_colorSpace = json.value(kColorSpace).toInt();
    if (json.contains(kBitrate))
        model->m_bitrate = json.value(kBitrate).toVariant().toLongLong();
    if (json.contains(kCanvasRadioType))
        model->m_canvasRadioType = json.value(kCanvasRadioType).toInt();
    return model;
}
