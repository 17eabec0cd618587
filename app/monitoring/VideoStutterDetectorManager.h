#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <atomic>

class ZKDisplayView;
Q_MOC_INCLUDE("ZKDisplayView.h")

// Watches preview playback for stutter. Its target is the preview display view to watch;
// setting it wires that view's consumer into the preview analytics.
class VideoStutterDetectorManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ZKDisplayView *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    static VideoStutterDetectorManager *getInstance();

    ZKDisplayView *target() const;
    // Only the new target is watched: the connections made for an earlier one are dropped.
    void setTarget(ZKDisplayView *view);

    // Milliseconds since the epoch at which a seek started by the user began; 0 when no such
    // seek waits for its first frame.
    long long seekStartTime() const;

signals:
    void targetChanged();

private:
    VideoStutterDetectorManager() = default;

    void connectTarget(ZKDisplayView *view);
    void disconnectTarget();

    ZKDisplayView *m_target = nullptr;
    QList<QMetaObject::Connection> m_targetConnections;
    std::atomic<long long> m_seekStartTime{0};
};
