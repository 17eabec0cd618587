// TransitionSerializer.cpp -- a transition as template JSON.
#include "TransitionSerializer.h"

#include "mlt_templat_serialize.h"

#include "mlt_properties.h"
#include "mlt_transition.h"

#include <cjson/cJSON.h>

cJSON *TransitionSerializer::serialize() const
{
    cJSON *object = cJSON_CreateObject();
    mlt_properties properties = mlt_transition_properties(transition_);
    const char *id = mlt_properties_get(properties, "mlt_service");
    if (!id)
        return object;
    cJSON_AddStringToObject(object, "id", id);
    addRelativePath(object, "input", mlt_properties_get(properties, "input"));
    if (const char *slug = mlt_properties_get(properties, "slug"))
        cJSON_AddStringToObject(object, "slug", slug);
    serializeProperties2Json(properties, cJSON_AddArrayToObject(object, "para"));
    return object;
}
