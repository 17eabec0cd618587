#include "StandInFilterServices.h"

#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_properties.h"
#include "mlt_repository.h"

namespace {

void *makeStandIn(mlt_profile, mlt_service_type, const char *, const void *argument)
{
    mlt_filter filter = mlt_filter_new();
    if (filter && argument)
        mlt_properties_set(mlt_filter_properties(filter), "stand_in.argument", static_cast<const char *>(argument));
    return filter;
}

} // namespace

StandInFilterServices::StandInFilterServices(const QStringList &ids)
{
    mlt_repository repository = mlt_factory_init(nullptr);
    for (const QString &id : ids)
        mlt_repository_register(repository, mlt_service_filter_type, id.toUtf8().constData(), makeStandIn);
}

StandInFilterServices::~StandInFilterServices()
{
    mlt_factory_close();
}
