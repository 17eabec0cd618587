// FilterSerializer.cpp -- a filter as template JSON.
#include "FilterSerializer.h"

#include "mlt_templat_serialize.h"

#include "mlt_filter.h"
#include "mlt_properties.h"

#include <cjson/cJSON.h>

cJSON *FilterSerializer::serialize() const
{
    mlt_properties properties = mlt_filter_properties(filter_);
    const char *id = mlt_properties_get(properties, "mlt_service");
    if (!id || mlt_properties_get_int(properties, "_loader"))
        return nullptr;
    cJSON *object = cJSON_CreateObject();
    cJSON_AddStringToObject(object, "id", id);
    cJSON_AddNumberToObject(object, "in", static_cast<double>(mlt_filter_get_in(filter_)));
    cJSON_AddNumberToObject(object, "out", static_cast<double>(mlt_filter_get_out(filter_)));
    addRelativePath(object, "input", mlt_properties_get(properties, "input"));
    if (const char *slug = mlt_properties_get(properties, "slug"))
        cJSON_AddStringToObject(object, "slug", slug);
    if (mlt_properties_get(properties, "usefortype"))
        cJSON_AddNumberToObject(object, "usefortype", mlt_properties_get_int(properties, "usefortype"));
    serializeProperties2Json(properties, cJSON_AddArrayToObject(object, "para"));
    return object;
}
