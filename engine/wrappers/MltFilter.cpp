#include "MltFilter.h"

#include "MltFrame.h"
#include "MltProfile.h"
#include "MltServiceId.h"
#include "mlt_factory.h"
#include "mlt_filter.h"

#include <sstream>

namespace Mlt {

namespace {

mlt_filter createFilter(Profile &profile, const char *id, const char *argument)
{
    // A null id would otherwise pass through to the factory as "no id".
    if (!id)
        return nullptr;
    const internal::ServiceId service(id, argument);
    return mlt_factory_filter(profile.get_profile(), service.id(), service.argument());
}

std::vector<std::string> keysOf(Properties &properties, const char *list_name)
{
    std::vector<std::string> keys;
    const char *list = properties.get(list_name);
    if (!list)
        return keys;
    std::istringstream stream(list);
    std::string key;
    while (std::getline(stream, key, ','))
        if (!key.empty())
            keys.push_back(key);
    return keys;
}

// The text property prefix + key, empty when absent.
std::string textOf(Properties &properties, const char *prefix, const std::string &key)
{
    const char *value = properties.get((prefix + key).c_str());
    return value ? value : "";
}

double doubleOf(Properties &properties, const char *prefix, const std::string &key)
{
    return properties.get_double((prefix + key).c_str());
}

} // namespace

Filter::Filter(Profile &profile, const char *id, const char *argument) : instance(createFilter(profile, id, argument))
{
}

Filter::Filter(Service &filter)
    : instance(filter.type() == mlt_service_filter_type ? reinterpret_cast<mlt_filter>(filter.get_service())
                                                        : nullptr)
{
    mlt_properties_inc_ref(mlt_filter_properties(instance));
}

Filter::Filter(Filter &filter) : Service(filter), instance(filter.get_filter())
{
    mlt_properties_inc_ref(mlt_filter_properties(instance));
}

Filter::Filter(mlt_filter filter) : instance(filter)
{
    mlt_properties_inc_ref(mlt_filter_properties(instance));
}

Filter::~Filter()
{
    mlt_filter_close(instance);
}

mlt_service Filter::get_service()
{
    return mlt_filter_service(get_filter());
}

mlt_filter Filter::get_filter()
{
    return instance;
}

int Filter::connect(Service &service, int index)
{
    return mlt_filter_connect(get_filter(), service.get_service(), index);
}

int Filter::set_in_and_out(mlt_position in, mlt_position out)
{
    return mlt_filter_set_in_and_out(get_filter(), in, out);
}

mlt_position Filter::get_in()
{
    return mlt_filter_get_in(get_filter());
}

mlt_position Filter::get_out()
{
    return mlt_filter_get_out(get_filter());
}

mlt_position Filter::get_length()
{
    return mlt_filter_get_length(get_filter());
}

mlt_position Filter::get_length2(Frame &frame)
{
    return mlt_filter_get_length2(get_filter(), frame.get_frame());
}

int Filter::get_track()
{
    return mlt_filter_get_track(get_filter());
}

mlt_position Filter::get_position(Frame &frame)
{
    return mlt_filter_get_position(get_filter(), frame.get_frame());
}

double Filter::get_progress(Frame &frame)
{
    return mlt_filter_get_progress(get_filter(), frame.get_frame());
}

std::vector<Filter::ConfigPara> Filter::get_config_parameters()
{
    std::vector<ConfigPara> parameters;
    for (const std::string &key : keysOf(*this, "_param_keys")) {
        parameters.push_back({key, textOf(*this, "_param_title.", key), textOf(*this, "_param_description.", key),
                              textOf(*this, "_param_type.", key), textOf(*this, "_param_widgettype.", key),
                              doubleOf(*this, "_param_mininum.", key), doubleOf(*this, "_param_maxnum.", key),
                              doubleOf(*this, "_param_default.", key)});
    }
    return parameters;
}

std::vector<Filter::ExtraInfo> Filter::get_extra_info()
{
    std::vector<ExtraInfo> infos;
    for (const std::string &key : keysOf(*this, "_extra_keys"))
        infos.push_back({key, textOf(*this, "_extra_type.", key), get_int(("_extra_default." + key).c_str())});
    return infos;
}

} // namespace Mlt
