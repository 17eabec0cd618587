// mlt_templat_serialize.h -- what the writers of a drama as template JSON share: the root folder
// that resource paths are written relative to, the "serialize_keys" para lists and the
// "filters" arrays of services. serializeToTemplate itself is declared in mlt_templat.h.
#ifndef MLT_TEMPLAT_SERIALIZE_H
#define MLT_TEMPLAT_SERIALIZE_H

#include "mlt_types.h"

#include <string>

struct cJSON;

// The folder of the last template written; empty before the first. One process-wide value.
std::string &getTemplateRootPath();
// path without the first known folder (template root, then the engine's search folders from
// the last slot down) that is a prefix of it; path itself when none is.
std::string getRelativeResourcePath(const std::string &path);
// Appends {"name", "value"} for each name of the object's "serialize_keys" that has a value.
void serializeProperties2Json(mlt_properties properties, cJSON *array);
// Adds the "filters" array of the service's filters to object.
void serializeFiltersFromService(mlt_service service, cJSON *object);
// Whether filter is the service id, or a "lumo.json" filter configured as slug.
bool isTypeOfFilter(mlt_filter filter, const char *id, const char *slug);
// Adds key with the relative form of the text, when there is a text.
void addRelativePath(cJSON *object, const char *key, const char *path);

#endif
