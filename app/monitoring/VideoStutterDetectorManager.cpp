#include "VideoStutterDetectorManager.h"

#include "PreviewTracker.h"
#include "ZKConsumer.h"
#include "ZKDisplayView.h"

#include <QDateTime>
#include <QPointer>

#include <mutex>

namespace {
// The seek role of a seek that the user started; only those are timed.
constexpr int kUserSeekRole = 1;
} // namespace

VideoStutterDetectorManager *VideoStutterDetectorManager::getInstance()
{
    static std::once_flag once;
    static VideoStutterDetectorManager *instance = nullptr;
    std::call_once(once, [] { instance = new VideoStutterDetectorManager(); });
    return instance;
}

ZKDisplayView *VideoStutterDetectorManager::target() const
{
    return m_target;
}

long long VideoStutterDetectorManager::seekStartTime() const
{
    return m_seekStartTime.load();
}

void VideoStutterDetectorManager::setTarget(ZKDisplayView *view)
{
    m_target = view;
    // The render-rate detector and the average-rate reporters are handed the view here once
    // the monitoring subsystem has them.
    PreviewTracker::getInstance()->setDisplayView(QPointer<ZKDisplayView>(view));
    // Connecting again without dropping the earlier connections would report every seek and
    // first frame once per earlier setting, and keep listening to views no longer watched.
    disconnectTarget();
    if (view != nullptr) {
        connectTarget(view);
    }
    emit targetChanged();
}

void VideoStutterDetectorManager::disconnectTarget()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_targetConnections)) {
        disconnect(connection);
    }
    m_targetConnections.clear();
}

void VideoStutterDetectorManager::connectTarget(ZKDisplayView *view)
{
    PreviewTracker *tracker = PreviewTracker::getInstance();
    const std::shared_ptr<ZKConsumer> consumer = view->consumer();
    if (consumer) {
        m_targetConnections.append(
            connect(consumer.get(), &ZKConsumer::seekChanged, this, [this, tracker](int role, int accurate) {
                tracker->onSeek(role, accurate);
                if (role == kUserSeekRole) {
                    m_seekStartTime.store(QDateTime::currentMSecsSinceEpoch());
                }
            }));
        m_targetConnections.append(
            connect(consumer.get(), &ZKConsumer::frameShowed, this, [this, tracker](qlonglong, bool) {
                const long long start = m_seekStartTime.load();
                if (start != 0) {
                    tracker->reportSeekSpendTime(QDateTime::currentMSecsSinceEpoch() - start);
                    m_seekStartTime.store(0);
                }
            }));
        m_targetConnections.append(connect(consumer.get(), &ZKConsumer::consumerFrameRenderCost, this,
                                           [tracker](double spendTime) { tracker->onFirstFrame(spendTime); }));
    }
    m_targetConnections.append(connect(view, &ZKDisplayView::firstShowCost, this,
                                       [tracker](qlonglong spendTime) { tracker->onFirstStart(spendTime); }));
}
