// ProducerSerializer -- one clip as a template fragment: its kind, media path, window, speed
// (constant or curve), text settings, producer settings ("para") and filters.
#ifndef PRODUCER_SERIALIZER_H
#define PRODUCER_SERIALIZER_H

#include "mlt_types.h"

#include <set>
#include <string>

struct cJSON;

class ProducerSerializer
{
  public:
    explicit ProducerSerializer(mlt_producer producer) : producer_(producer) {}
    // A setting that is not to be written to "para" ("loop" is always written).
    void addFilteredProperty(const std::string &name) { filtered_.insert(name); }
    // Writes "audio_off" as 1 whatever the clip says.
    void setForceAudioOff(bool force) { forceAudioOff_ = force; }
    // The fragment object; the caller owns it.
    cJSON *serialize();

  private:
    void addSource(cJSON *object) const;
    void addSourcePositions(cJSON *object) const;
    void addSpeed(cJSON *object) const;
    void addSubPara(cJSON *object) const;
    void addPara(cJSON *object) const;
    bool written(const char *name) const;
    mlt_position sourcePosition(mlt_position position) const;

    mlt_producer producer_;
    std::set<std::string> filtered_;
    bool forceAudioOff_ = false;
};

#endif
