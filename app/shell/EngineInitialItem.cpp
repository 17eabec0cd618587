#include "EngineInitialItem.h"

#include "ItemPosManager.h"
#include "StartupEventGuard.h"
#include "StreamLogger.h"

#include <QQmlApplicationEngine>

int EngineInitialItem::Init(QApplication *, QQmlApplicationEngine *engine, QFutureSynchronizer<void> *)
{
    StartupEventGuard guard(BusinessLog::Events::INIT_ENGINE);
    pc_editor::DebugLogger() << "[Startup] initEngine start";
    ItemPosManager::instance()->setEngine(engine);
    if (engine != nullptr) {
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
    return 0;
}
