#pragma once

#include <QObject>

// The viewing modes of a 360-degree clip and the fly modes; registered with the meta-object
// system so the user interface reads them by name.
class PanoramaConfig : public QObject
{
    Q_OBJECT

public:
    enum ViewingMode {
        UNKNOWN_VIEW = 0,
        FREEDOM_VIEW = 1,
        SHOT_VIEW = 2,
        DIRECTION_LOCK = 3,
        SELFIE_VIEW = 4,
        FORWARD_VIEW = 5,
        FRONTSHOT_VIEW = 6,
    };
    Q_ENUM(ViewingMode)

    enum FlyModeType {
        UNKNOWN_FLYMODE = -1,
        FOLLOW = 0,
        FPV = 1,
        ONLY_YAW = 2,
    };
    Q_ENUM(FlyModeType)

    using QObject::QObject;
};
