#include "PreviewTracker.h"

#include "StreamLogger.h"
#include "ZKDisplayView.h"

#include <mutex>

// The preview events name the video that plays, which the player does not report to analytics
// yet; until it does, the measurements are written to the log and no event is sent.

PreviewTracker *PreviewTracker::getInstance()
{
    static std::once_flag once;
    static PreviewTracker *instance = nullptr;
    std::call_once(once, [] { instance = new PreviewTracker(); });
    return instance;
}

void PreviewTracker::setDisplayView(QPointer<ZKDisplayView> view)
{
    if (m_displayView == view) {
        return;
    }
    m_displayView = view;
    m_seekCount = 0;
}

ZKDisplayView *PreviewTracker::displayView() const
{
    return m_displayView.data();
}

int PreviewTracker::seekCount() const
{
    return m_seekCount;
}

void PreviewTracker::onSeek(int role, int accurate)
{
    ++m_seekCount;
    pc_editor::DebugLogger() << "[PreviewTracker] seek role:" << role << "accurate:" << accurate;
}

void PreviewTracker::reportSeekSpendTime(qlonglong ms)
{
    pc_editor::DebugLogger() << "[PreviewTracker] seek spend_time:" << ms;
}

void PreviewTracker::onFirstFrame(double spendTime)
{
    pc_editor::DebugLogger() << "[PreviewTracker] first frame spend_time:" << spendTime;
}

void PreviewTracker::onFirstStart(qlonglong spendTime)
{
    pc_editor::DebugLogger() << "[PreviewTracker] first show spend_time:" << spendTime;
}
