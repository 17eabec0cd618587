// The start-up warm-up of the movie writer: opening and cancelling one movie loads the encoding
// and muxing libraries, so the first real recording starts without their set-up delay.
#ifndef MLT_ENCODER_WARM_UP_H
#define MLT_ENCODER_WARM_UP_H

#include <string>

class MltEncoderWarmUp
{
public:
    // Writes nothing that stays: the movie is cancelled and its name in folder (the temporary
    // folder) is the warm-up's own ("init-<unique>.mp4"), so engines starting together, or a
    // file of the user's in that folder, are left alone. True when the writer started recording.
    // The folder comes from the caller: the warm-up runs in the background, where reading the
    // environment would race with a host that changes it.
    static bool run(const std::string &folder);
};

#endif
