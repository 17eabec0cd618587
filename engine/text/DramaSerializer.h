// DramaSerializer -- a drama as template JSON: the audio, video and overlay sub-tractors with
// their tracks, the clips on each track with their place in the track, the transitions after
// them and the filters of clips, tracks and sub-tractors. Copies the drama's "full" onto every
// producer it visits.
#ifndef DRAMA_SERIALIZER_H
#define DRAMA_SERIALIZER_H

#include "mlt_types.h"

struct cJSON;

class DramaSerializer
{
  public:
    explicit DramaSerializer(mlt_drama drama) : drama_(drama) {}
    // The drama object; the caller owns it.
    cJSON *serialize();

  private:
    cJSON *serializeTractor(mlt_drama_tractor_type type);
    cJSON *serializeCommonTracks(mlt_drama_tractor_type type, int track);
    cJSON *serializeCombinedAudioTrack(const char *path) const;
    void markFull(mlt_producer producer) const;

    mlt_drama drama_;
    int full_ = 0;
};

#endif
