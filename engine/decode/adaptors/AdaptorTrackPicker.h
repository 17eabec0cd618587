// How an adaptor turns a requested stream into the stream it reads: by position among the
// file's streams of its kind, by stream identifier, or the file's default stream.
#ifndef ENGINE_DECODE_ADAPTORS_ADAPTOR_TRACK_PICKER_H
#define ENGINE_DECODE_ADAPTORS_ADAPTOR_TRACK_PICKER_H

#include <cstdint>
#include <vector>

class AdaptorTrackPicker
{
public:
    struct Choice
    {
        int32_t index = -1; // position among the streams of the kind
        int32_t id = -1;    // stream identifier
        // The requested stream does not exist (the default was tried instead).
        bool fellBack = false;
    };

    // ids: the identifiers of the file's streams of the kind, in order. A negative request asks
    // for the default. 0 when the requested stream (or the asked-for default) was chosen, -2
    // otherwise; a missing requested stream still chooses the default when there is one.
    static int32_t pick(const std::vector<int32_t>& ids, int32_t defaultId, int32_t request, bool byId,
                        Choice& choice);

private:
    static bool pickDefault(const std::vector<int32_t>& ids, int32_t defaultId, Choice& choice);
};

#endif
