#pragma once

#include <QObject>

// The four tractor types for the user interface, as the QML singleton "QTractorType" 1.0.
class QTractorType : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int audio READ audio CONSTANT)
    Q_PROPERTY(int video READ video CONSTANT)
    Q_PROPERTY(int overlay READ overlay CONSTANT)
    Q_PROPERTY(int cover READ cover CONSTANT)

public:
    // Made on first use; lives as long as the process.
    static QTractorType *getInstance();

    int audio() const;
    int video() const;
    int overlay() const;
    int cover() const;

private:
    QTractorType() = default;
};
