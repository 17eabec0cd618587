#include "NdFilterModel.h"

#include "EngineLibraryPath.h"
#include "ZKFilter.h"

namespace {

const QString kIsEnabledKey = QStringLiteral("isEnabled");
const QString kLength = QStringLiteral("nd_filter.length");
const QString kStrength = QStringLiteral("nd_filter.strength");
const QString kMotionType = QStringLiteral("nd_filter.motion_type");

} // namespace

NdFilterModel::NdFilterModel()
{
    setIdentity();
    set(kLength, m_defaultLength);
    set(kStrength, m_defaultStrength);
    set(kMotionType, m_defaultMotionType);
}

NdFilterModel::NdFilterModel(const QJsonObject &json)
    : FilterModel(json)
{
    setIdentity();
    setIsEnable(json.value(kIsEnabledKey).toBool(false));
}

NdFilterModel::NdFilterModel(const NdFilterModel &other)
    : FilterModel(other)
{
    setIdentity();
    setIsEnable(other.isEnable());
}

void NdFilterModel::setIdentity()
{
    setFilterId(QStringLiteral("lumo.json"));
    setFilterType(FilterType::ND);
}

FilterModel *NdFilterModel::clone() const
{
    return new NdFilterModel(*this);
}

QString NdFilterModel::path() const
{
    return QStringLiteral("filter/FT_Nd/config.json");
}

std::shared_ptr<ZKFilter> NdFilterModel::createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                                        bool sync) const
{
    Q_UNUSED(sync);
    auto filter = FilterModel::createZKFilter(profile, canCreate, true);
    // A service the engine does not know: the empty wrapper goes back as the base gives it.
    if (!filter->get_filter())
        return filter;
    filter->set("nd_effect_metallib_path", EngineLibraryPath::mediaFile(QStringLiteral("ND.metallib")).toUtf8().constData());
    return filter;
}

std::shared_ptr<QJsonObject> NdFilterModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kIsEnabledKey, isEnable());
    return json;
}

void NdFilterModel::setLength(int length)
{
    set(kLength, static_cast<qint64>(length));
}

void NdFilterModel::setStrength(int strength)
{
    set(kStrength, static_cast<qint64>(strength));
}

void NdFilterModel::setMotionType(int motionType)
{
    set(kMotionType, static_cast<qint64>(motionType));
}

int NdFilterModel::length() const
{
    return static_cast<int>(getInt64(kLength, 0));
}

int NdFilterModel::strength() const
{
    return static_cast<int>(getInt64(kStrength, 0));
}

int NdFilterModel::motionType() const
{
    return static_cast<int>(getInt64(kMotionType, 0));
}
