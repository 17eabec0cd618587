#include "ABTestManager.h"

#include "Finder.h"
#include "StreamLogger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <mutex>

ABTestManager *ABTestManager::getInstance()
{
    static std::once_flag once;
    static ABTestManager *instance = nullptr;
    std::call_once(once, [] { instance = new ABTestManager(); });
    return instance;
}

QString ABTestManager::cacheFilePath()
{
    return Finder::path(Finder::Catch, true) + QStringLiteral("/ab_test_cache.json");
}

void ABTestManager::init()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_inited) {
            pc_editor::DebugLogger() << "[ABTestManager] init skipped, already inited";
            return;
        }
        m_inited = true;
    }
    loadFromLocal();
}

void ABTestManager::loadFromLocal()
{
    QFile file(cacheFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!document.isObject()) {
        return;
    }
    const QJsonArray items = document.object().value(QStringLiteral("items")).toArray();
    QMutexLocker locker(&m_mutex);
    m_experiments.clear();
    for (const QJsonValue &item : items) {
        const QJsonObject object = item.toObject();
        ABTestSceneInfo info;
        info.sceneSlug = object.value(QStringLiteral("scene_slug")).toString();
        info.sceneReportKey = object.value(QStringLiteral("scene_report_key")).toString();
        info.experimentSlug = object.value(QStringLiteral("experiment_slug")).toString();
        info.experimentReportKey = object.value(QStringLiteral("experiment_report_key")).toString();
        m_experiments.insert(info.sceneSlug, info);
    }
}

void ABTestManager::resetAbTestData()
{
    QMutexLocker locker(&m_mutex);
    m_experiments.clear();
    m_inited = false;
}

void ABTestManager::fetchAbTestAsync()
{
    // The request needs the signed API client of the network subsystem, which this build does
    // not have yet; until then the cached assignment stays in force and no setting is rewritten.
}
