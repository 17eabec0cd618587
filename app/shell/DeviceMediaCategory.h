#pragma once

#include <QObject>

// Which media of a camera the device media browser shows: the original clips or highlights.
class DeviceMediaCategory : public QObject
{
    Q_OBJECT

public:
    enum Type {
        Original = 0,
        Highlight = 1,
    };
    Q_ENUM(Type)

    using QObject::QObject;
};
