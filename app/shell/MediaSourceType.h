#pragma once

#include <QObject>

// Whether a clip comes from the source media itself or from one of its highlights, for QML
// (module "MediaSourceTypeModel").
class MediaSourceType : public QObject
{
    Q_OBJECT

public:
    enum EnumType {
        FROM_ORIGINAL = 0,
        FROM_HIGHLIGHT = 1,
    };
    Q_ENUM(EnumType)

    using QObject::QObject;
};
