#pragma once

#include <QMetaType>
#include <QObject>

// The kinds of mouse event the user guide reacts to, for QML (module "UserGuideTypeModel") and
// for signals that carry them.
class MoueseEventType : public QObject
{
    Q_OBJECT

public:
    enum EnumType {
        CLICK = 0,
        HOVER = 1,
        WHEEL = 2,
        PRESS = 3,
        REALSE = 4,
        DRAG = 5,
    };
    Q_ENUM(EnumType)

    using QObject::QObject;
};
