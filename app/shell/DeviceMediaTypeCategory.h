#pragma once

#include <QObject>

// Which kind of media the device media browser lists: all of them, videos or images.
class DeviceMediaTypeCategory : public QObject
{
    Q_OBJECT

public:
    enum Type {
        None = 0,
        Video = 1,
        Image = 2,
    };
    Q_ENUM(Type)

    using QObject::QObject;
};
