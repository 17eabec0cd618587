#pragma once

#include <QString>

// The placeholder files that stand in for a clip whose media is lost or damaged. They ship in
// the program's resources and are copied into its resources folder, because the engine opens
// files by path.
class MediaLostResource
{
public:
    enum LostTipType : int {
        MediaLost = 0,
        DeviceMediaLost = 1,
        SilentAudio = 2,
        ResourceDamaged = 3,
        MediaAgencyLost = 4,
        DeviceMediaAgencyLost = 5,
    };

    MediaLostResource() = delete;

    // The path of the copy; an existing copy with the same bytes is reused. Empty when the kind
    // is unknown, the resource cannot be read or the copy cannot be written.
    static QString getFragmentLostTipFile(LostTipType tip);
};
