#pragma once

#include "GlobalSignalTypes.h"

#include <QObject>
#include <QString>

// Text-overlay changes addressed to the text style panel. The other text components announce
// here what they changed, so the panel never hears back its own changes.
class OverlayTextSettingSignal : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void textPropertyChanged(const OverlayTextDataModelPtr &model, const QString &key);
    void dataModelChanged(const FragmentDataModelPtr &model);
};
