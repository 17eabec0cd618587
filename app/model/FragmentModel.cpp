#include "FragmentModel.h"

#include "StreamLogger.h"
#include "ZKSource.h"
#include "ZKSourceFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaType>

#include <algorithm>
#include <limits>

namespace {

const QString kLoopName = QStringLiteral("eof");
const QString kVideoOffName = QStringLiteral("video_off");
const QString kAudioOffName = QStringLiteral("audio_off");
const QString kVisibilityName = QStringLiteral("visibilityKey");

const QString kSourceTypeKey = QStringLiteral("sourceType");
const QString kPathKey = QStringLiteral("path");
const QString kTrackingFileInfoKey = QStringLiteral("tfInfo");
const QString kFrameInKey = QStringLiteral("in");
const QString kFrameOutKey = QStringLiteral("out");
const QString kLengthKey = QStringLiteral("length");
const QString kSpeedKey = QStringLiteral("speed");
const QString kTrackFrameInKey = QStringLiteral("framein");
const QString kBlankInKey = QStringLiteral("blankin");
const QString kBlankOutKey = QStringLiteral("blankout");
const QString kSeekPositionKey = QStringLiteral("seekPosition");
const QString kScrollDistanceKey = QStringLiteral("scrollDistance");
const QString kScaleRatioKey = QStringLiteral("scaleRatio");

constexpr unsigned kImageBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40;
constexpr unsigned kAudioBit = 0x100;
constexpr unsigned kVideoBits = 0x10000 | 0x20000 | 0x40000;
constexpr unsigned kTextBit = 0x1000000;

// Positions come from project files and user edits; sums that leave the 64-bit range stop at its
// ends instead of wrapping round.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

void registerFragmentPointer()
{
    qRegisterMetaType<FragmentModelPtr>("FragmentModelPtr");
    qRegisterMetaType<QList<FragmentModelPtr>>("QList<FragmentModelPtr>");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerFragmentPointer)

FragmentModel::FragmentModel(QObject *parent)
    : FilterExtraModel(parent)
{
    setBlankIn(0);
    setBlankOut(0);
    setLoop(false);
    setSpeed(1.0);
    setVideoOff(false);
    setAudioOff(false);
    setVolume(1.0);
    setCurveVolume(QString());
}

FragmentModel::FragmentModel(const FragmentModel &other)
    : FilterExtraModel(other)
{
    setSourceType(other.sourceType());
    FragmentModel::setPath(other.getTrackingFileInfo(), false);
    setFrameIn(other.frameIn());
    setFrameOut(other.frameOut());
    setLength(other.length());
    setTrackFrameIn(other.trackFrameIn());
    setLoop(other.loop());
    setBlankIn(other.blankIn());
    setBlankOut(other.blankOut());
    setSpeed(other.speed());
    setAudioOff(other.audioOff());
    setVideoOff(other.videoOff());
}

FragmentModel::~FragmentModel() = default;

void FragmentModel::setSourceType(ZKSourceType type)
{
    if (type == m_sourceType)
        return;
    m_sourceType = type;
    emit sourceTypeChanged();
}

void FragmentModel::setPath(TrackingFileInfo info, bool)
{
    if (info.path().isEmpty()) {
        pc_editor::DebugLogger() << "检查path";
        return;
    }
    m_path = info.path();
    m_trackingFileInfo = std::move(info);
    emit pathChanged();
    emit mediaSourceExistsChanged();
}

void FragmentModel::setFrameIn(qint64 frameIn)
{
    if (frameIn == m_frameIn)
        return;
    const qint64 shift = frameIn < 0 ? saturatingSub(0, frameIn) : 0;
    m_frameIn = frameIn < 0 ? 0 : frameIn;
    m_frameOut = saturatingAdd(m_frameOut, shift);
    reloadLength();
    emit frameInChanged();
}

void FragmentModel::setFrameOut(qint64 frameOut)
{
    if (frameOut == m_frameOut)
        return;
    m_frameOut = frameOut;
    reloadLength();
    emit frameOutChanged();
}

void FragmentModel::setLength(qint64 length)
{
    if (length == m_length)
        return;
    m_length = length;
    reloadFrameOut();
    emit lengthChanged();
}

void FragmentModel::reloadLength()
{
    if (m_frameOut < m_frameIn)
        pc_editor::DebugLogger() << "检查设置的in、out的准确";
    m_length = std::max<qint64>(saturatingAdd(saturatingSub(m_frameOut, m_frameIn), 1), 0);
}

void FragmentModel::reloadFrameOut()
{
    if (m_length <= 0) {
        pc_editor::DebugLogger() << "检查设置的length的准确";
        return;
    }
    const qint64 end = saturatingAdd(saturatingAdd(m_length, m_frameIn), -1);
    // A longer length never moves an existing out point later.
    m_frameOut = m_frameOut > 0 ? std::min(end, m_frameOut) : std::max(end, m_frameIn);
}

void FragmentModel::setTrackFrameIn(qint64 trackFrameIn)
{
    if (trackFrameIn == m_trackFrameIn)
        return;
    m_trackFrameIn = trackFrameIn;
    emit trackFrameInChanged();
}

qint64 FragmentModel::trackFrameOut() const
{
    return saturatingAdd(saturatingAdd(m_trackFrameIn, m_length), -1);
}

void FragmentModel::setBlankIn(qint64 blankIn)
{
    if (blankIn == m_blankIn)
        return;
    m_blankIn = blankIn;
    emit blankInChanged();
}

void FragmentModel::setBlankOut(qint64 blankOut)
{
    if (blankOut == m_blankOut)
        return;
    m_blankOut = blankOut;
    emit blankOutChanged();
}

void FragmentModel::setSpeed(double speed)
{
    // Exact comparison; a NaN always counts as a change.
    if (speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged();
}

void FragmentModel::setOriginLength(qint64 originLength)
{
    if (originLength == m_originLength)
        return;
    m_originLength = originLength;
    emit originLengthChanged();
}

void FragmentModel::setSeekPosition(qint64 seekPosition)
{
    if (seekPosition == m_seekPosition)
        return;
    m_seekPosition = seekPosition;
    emit seekPositonChanged();
}

void FragmentModel::setScrollDistance(qint64 scrollDistance)
{
    if (scrollDistance == m_scrollDistance)
        return;
    m_scrollDistance = scrollDistance;
    emit scrollDistanceChanged();
}

void FragmentModel::setScaleRatio(double scaleRatio)
{
    if (scaleRatio == m_scaleRatio)
        return;
    m_scaleRatio = scaleRatio;
    emit scaleRatioChanged();
}

bool FragmentModel::selected() const
{
    return m_selected;
}

void FragmentModel::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}

bool FragmentModel::flagValue(const QString &name) const
{
    return getInt(name) != 0;
}

void FragmentModel::setFlagValue(const QString &name, bool on)
{
    setIntValue(name, on ? 1 : 0);
}

bool FragmentModel::loop() const
{
    return flagValue(kLoopName);
}

void FragmentModel::setLoop(bool loop)
{
    setFlagValue(kLoopName, loop);
    emit loopChanged();
}

bool FragmentModel::audioOff() const
{
    return flagValue(kAudioOffName);
}

void FragmentModel::setAudioOff(bool audioOff)
{
    setFlagValue(kAudioOffName, audioOff);
    emit audioOffChanged();
}

bool FragmentModel::videoOff() const
{
    return flagValue(kVideoOffName);
}

void FragmentModel::setVideoOff(bool videoOff)
{
    setFlagValue(kVideoOffName, videoOff);
    emit videoOffChanged();
}

ZKInvisibility FragmentModel::visibility() const
{
    return static_cast<ZKInvisibility>(getInt(kVisibilityName));
}

void FragmentModel::setVisibility(ZKInvisibility visibility)
{
    if (visibility == this->visibility())
        return;
    setIntValue(kVisibilityName, visibility);
    emit visibilityChanged();
    emit audioVisibilityChanged();
}

bool FragmentModel::audioVisibility() const
{
    return visibility() != AudioInvisible;
}

bool FragmentModel::isImage(const ZKSourceType &type)
{
    return (static_cast<unsigned>(type) & kImageBits) != 0;
}

bool FragmentModel::isVideo(const ZKSourceType &type)
{
    return (static_cast<unsigned>(type) & kVideoBits) != 0;
}

bool FragmentModel::isAudio(const ZKSourceType &type)
{
    return (static_cast<unsigned>(type) & kAudioBit) != 0 && !isVideo(type);
}

bool FragmentModel::isText(const ZKSourceType &type)
{
    return (static_cast<unsigned>(type) & kTextBit) != 0;
}

bool FragmentModel::clipDirectionUnlimite() const
{
    return isImage();
}

bool FragmentModel::mediaSourceExists() const
{
    if (m_trackingFileInfo.isValid())
        return m_trackingFileInfo.isSameContentWith(path(), QString());
    QFile file(path());
    return file.open(QIODevice::ReadOnly);
}

bool FragmentModel::canCreateZKFilter() const
{
    return mediaSourceExists();
}

FragmentModel::CreateSourcePath FragmentModel::getCreateSourcePath(qint64, bool) const
{
    return {path(), SourcePathFromClip};
}

std::shared_ptr<ZKSource> FragmentModel::createZKSource(std::shared_ptr<ZKProfile> profile, CreateSourcePath path)
{
    std::shared_ptr<ZKSource> source = makeZKSourcePtr(profile, std::move(path));
    syncData(source, profile);
    return source;
}

std::shared_ptr<ZKSource> FragmentModel::makeZKSourcePtr(std::shared_ptr<ZKProfile> profile, CreateSourcePath path)
{
    QElapsedTimer timer;
    timer.start();
    const QString sourcePath = path.first.isEmpty() ? this->path() : path.first;
    std::shared_ptr<ZKSource> source = ZKSourceFactory::create(std::move(profile), sourcePath.toUtf8().constData(), -1);
    pc_editor::InfoLogger() << "FragmentModel createZKSource cost " << timer.elapsed() << "ms";
    source->set("jvo_source_from_type", static_cast<int>(path.second));
    return source;
}

void FragmentModel::syncData(std::shared_ptr<ZKSource> source, std::shared_ptr<ZKProfile> profile)
{
    if (!source)
        return;
    source->setOriginalSourcePath(path());
    paraAttachToObject(*source);
    attachFiltersToSource(source, std::move(profile), canCreateZKFilter());
}

qint64 FragmentModel::getTotalLength(std::shared_ptr<ZKProfile>)
{
    return 0;
}

std::shared_ptr<FragmentDataModel> FragmentModel::fragmentDataModel()
{
    return nullptr;
}

void FragmentModel::fillJsonObject(QJsonObject *json) const
{
    if (!json)
        return;
    FilterExtraModel::fillJsonObject(json);
    json->insert(kSourceTypeKey, QString::number(static_cast<quint32>(m_sourceType)));
    json->insert(kPathKey, m_path);
    json->insert(kTrackingFileInfoKey, m_trackingFileInfo.toJson());
    json->insert(kFrameInKey, m_frameIn);
    json->insert(kFrameOutKey, m_frameOut);
    json->insert(kLengthKey, m_length);
    json->insert(kSpeedKey, m_speed);
    json->insert(kTrackFrameInKey, m_trackFrameIn);
    json->insert(kBlankInKey, m_blankIn);
    json->insert(kBlankOutKey, m_blankOut);
    json->insert(kSeekPositionKey, m_seekPosition);
    json->insert(kScrollDistanceKey, m_scrollDistance);
    json->insert(kScaleRatioKey, m_scaleRatio);
}

void FragmentModel::loadFromJsonObject(std::shared_ptr<FragmentModel> fragment, const QJsonObject &json)
{
    if (!fragment)
        return;
    FilterExtraModel::loadFromJsonObject(fragment, json);

    bool isNumber = false;
    const quint32 type = json.value(kSourceTypeKey).toString().toUInt(&isNumber);
    fragment->setSourceType(static_cast<ZKSourceType>(isNumber ? type : 0));
    // A clip saved without a speed plays at normal speed, never frozen at 0.
    if (json.value(kSpeedKey).isDouble())
        fragment->setSpeed(json.value(kSpeedKey).toDouble());
    if (json.contains(kTrackingFileInfoKey))
        fragment->setPath(TrackingFileInfo::loadFromJson(json.value(kTrackingFileInfoKey).toString()), false);

    fragment->setFrameIn(json.value(kFrameInKey).toInteger(0));
    fragment->setFrameOut(json.value(kFrameOutKey).toInteger(0));
    fragment->setLength(json.value(kLengthKey).toInteger(0));
    fragment->setTrackFrameIn(json.value(kTrackFrameInKey).toInteger(0));
    fragment->setBlankIn(json.value(kBlankInKey).toInteger(0));
    fragment->setBlankOut(json.value(kBlankOutKey).toInteger(0));
    fragment->setSeekPosition(json.value(kSeekPositionKey).toInteger(0));
    fragment->setScrollDistance(json.value(kScrollDistanceKey).toInteger(0));
    fragment->setScaleRatio(json.value(kScaleRatioKey).toDouble(0.0));
}

void FragmentModel::printInfo() const
{
    FilterExtraModel::printInfo();
    pc_editor::InfoLogger() << "[Model]   sourceType:" << zkSourceTypeToString(m_sourceType);
    pc_editor::InfoLogger() << "[Model]   path:" << m_path;
    pc_editor::InfoLogger() << "[Model]   trackFrameIn:" << m_trackFrameIn;
    pc_editor::InfoLogger() << "[Model]   trackFrameOut:" << trackFrameOut();
    pc_editor::InfoLogger() << "[Model]   duration:" << saturatingSub(trackFrameOut(), m_trackFrameIn);
    pc_editor::InfoLogger() << "[Model]   frameIn:" << m_frameIn;
    pc_editor::InfoLogger() << "[Model]   frameOut:" << m_frameOut;
    pc_editor::InfoLogger() << "[Model]   length:" << m_length;
    pc_editor::InfoLogger() << "[Model]   originLength:" << m_originLength;
    pc_editor::InfoLogger() << "[Model]   speed:" << m_speed;
    pc_editor::InfoLogger() << "[Model]   loop:" << loop();
    pc_editor::InfoLogger() << "[Model]   audioOff:" << audioOff();
    pc_editor::InfoLogger() << "[Model]   videoOff:" << videoOff();
    pc_editor::InfoLogger() << "[Model]   visibility:" << static_cast<int>(visibility());
    pc_editor::InfoLogger() << "[Model]   blankIn:" << m_blankIn;
    pc_editor::InfoLogger() << "[Model]   blankOut:" << m_blankOut;
    pc_editor::InfoLogger() << "[Model]   seekPosition:" << m_seekPosition;
    pc_editor::InfoLogger() << "[Model]   scrollDistance:" << m_scrollDistance;
    pc_editor::InfoLogger() << "[Model]   scaleRatio:" << m_scaleRatio;
    pc_editor::InfoLogger() << "[Model]   selected:" << selected();
    pc_editor::InfoLogger() << "[Model]   mediaSourceExists:" << mediaSourceExists();
}
