#pragma once

#include "GlobalSignalTypes.h"

#include <QObject>
#include <QString>

// Text-overlay changes addressed to the text controller of the timeline. The other text
// components announce here what they changed, so the controller never hears back its own.
class OverlayTextControllerSignal : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void textPropertyChanged(const OverlayTextDataModelPtr &model, const QString &key);
    void textModelMoved();
};
