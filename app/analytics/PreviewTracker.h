#pragma once

#include <QObject>
#include <QPointer>

class ZKDisplayView;

// The analytics of the preview: how long seeks, first frames and first shows of the watched
// display view take.
class PreviewTracker : public QObject
{
    Q_OBJECT

public:
    static PreviewTracker *getInstance();

    // Another view starts the statistics afresh.
    void setDisplayView(QPointer<ZKDisplayView> view);
    ZKDisplayView *displayView() const;
    // Seeks since the watched view was set.
    int seekCount() const;

    void onSeek(int role, int accurate);
    void reportSeekSpendTime(qlonglong ms);
    void onFirstFrame(double spendTime);
    void onFirstStart(qlonglong spendTime);

private:
    PreviewTracker() = default;

    QPointer<ZKDisplayView> m_displayView;
    int m_seekCount = 0;
};
