#pragma once

#include "GlobalSignalTypes.h"

#include <QObject>
#include <QString>

// Text-overlay changes addressed to the on-canvas text layer. The other text components
// announce here what they changed, so the layer never hears back its own changes.
class OverlayTextLayerSignal : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void textPropertyChanged(const OverlayTextDataModelPtr &model, const QString &key);
    void dataModelChanged(const FragmentDataModelPtr &model);
};
