#pragma once

#include <QObject>
#include <QString>

// Tells the draft-recovery dialog whether a folder the user picked looks like a draft folder.
class DraftRecoverTool : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the folder holds a file named *.proj or *.db (any letter case); sub-folders and
    // hidden files do not count, and a missing folder holds nothing.
    Q_INVOKABLE bool containsProjFile(const QString &folderPath) const;
};
