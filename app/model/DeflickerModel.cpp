#include "DeflickerModel.h"

#include "EngineLibraryPath.h"
#include "ZKFilter.h"

namespace {

const QString kIsEnabledKey = QStringLiteral("isEnabled");

} // namespace

DeflickerModel::DeflickerModel()
{
    setIdentity();
}

DeflickerModel::DeflickerModel(const QJsonObject &json)
    : FilterModel(json)
{
    setIdentity();
    setIsEnable(json.value(kIsEnabledKey).toBool(false));
}

DeflickerModel::DeflickerModel(const DeflickerModel &other)
    : FilterModel(other)
{
    setIdentity();
    setIsEnable(other.isEnable());
}

void DeflickerModel::setIdentity()
{
    setFilterId(QStringLiteral("lumo.deflicker"));
    setFilterType(FilterType::Deflicker);
}

FilterModel *DeflickerModel::clone() const
{
    return new DeflickerModel(*this);
}

std::shared_ptr<ZKFilter> DeflickerModel::createZKFilter(std::shared_ptr<ZKProfile> profile, bool canCreate,
                                                         bool sync) const
{
    Q_UNUSED(canCreate);
    Q_UNUSED(sync);
    auto filter = FilterModel::createZKFilter(profile, true, true);
    // A service the engine does not know: the empty wrapper goes back as the base gives it.
    if (!filter->get_filter())
        return filter;
    filter->set("deflicker.deflicker_lib",
                EngineLibraryPath::mediaFile(QStringLiteral("deflicker.metallib")).toUtf8().constData());
    return filter;
}

std::shared_ptr<QJsonObject> DeflickerModel::toJsonObject() const
{
    auto json = FilterModel::toJsonObject();
    json->insert(kIsEnabledKey, isEnable());
    return json;
}
