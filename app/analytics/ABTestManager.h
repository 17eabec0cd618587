#pragma once

#include "ABTestSceneInfo.h"

#include <QMap>
#include <QMutex>
#include <QObject>

// The A/B experiments assigned to this installation, keyed by scene slug. Start-up loads the
// assignment that an earlier run cached.
class ABTestManager : public QObject
{
    Q_OBJECT

public:
    static ABTestManager *getInstance();

    // Loads the cached assignment once; a second call only logs.
    void init();
    // Forgets the assignment held in memory, so that a later init() loads the cache again.
    void resetAbTestData();
    // Asks the server for the current assignment in the background.
    void fetchAbTestAsync();


    static QString cacheFilePath();

private:
    ABTestManager() = default;

    void loadFromLocal();

    QMutex m_mutex;
    QMap<QString, ABTestSceneInfo> m_experiments;
    bool m_inited = false;
};
