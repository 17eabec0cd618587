// TransitionSerializer -- the transition after a clip as template JSON: its service id,
// resource, slug and "serialize_keys" settings.
#ifndef TRANSITION_SERIALIZER_H
#define TRANSITION_SERIALIZER_H

#include "mlt_types.h"

struct cJSON;

class TransitionSerializer
{
  public:
    explicit TransitionSerializer(mlt_transition transition) : transition_(transition) {}
    // An empty object for a transition without a service id.
    cJSON *serialize() const;

  private:
    mlt_transition transition_;
};

#endif
