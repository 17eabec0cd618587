// FilterSerializer -- one filter as template JSON: its service id, time range, resource, slug,
// the clip kinds it applies to and its "serialize_keys" settings.
#ifndef FILTER_SERIALIZER_H
#define FILTER_SERIALIZER_H

#include "mlt_types.h"

struct cJSON;

class FilterSerializer
{
  public:
    explicit FilterSerializer(mlt_filter filter) : filter_(filter) {}
    // Null for a filter without a service id and for one the loader attached by itself.
    cJSON *serialize() const;

  private:
    mlt_filter filter_;
};

#endif
