#include "MetaRegister.h"

#include "ActionableItemName.h"
#include "CrashTrackHelper.h"
#include "DurationFormatter.h"
#include "GlobalSignal.h"
#include "PerfMonitorManager.h"
#include "StartupEventGuard.h"
#include "StartupState.h"
#include "StreamLogger.h"
#include "SysInfo.h"
#include "VideoStutterDetectorManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

using pc_editor::WarnLogger;

namespace {
const QUrl kPopupManagerUrl(QStringLiteral("qrc:/Controls/PopupManager.qml"));

// What a failed popup manager tells about where QML looked for its imports.
void logPopupManagerForensics(QQmlApplicationEngine &engine, const QString &error)
{
    WarnLogger() << "PopupManager Create failed:" << error;
    WarnLogger() << "[Forensics] Engine Import Paths:" << engine.importPathList();
    WarnLogger() << "[Forensics] Probing filesystem directly:";
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/qml/QtQuick/Controls/qmldir");
    const QFileInfo info(probe);
    WarnLogger() << "PathExisted:" << (info.exists() ? "true" : "false") << "Readable:"
                 << (info.isReadable() ? "true" : "false");
    QFile file(probe);
    if (file.open(QIODevice::ReadOnly)) {
        WarnLogger() << "QFile open test: SUCCESS";
        file.close();
    } else {
        WarnLogger() << "QFile open test: FAILED! Error:" << file.errorString();
    }
}

void registerContextProperty(QQmlApplicationEngine &engine, const char *name, QObject *object)
{
    engine.rootContext()->setContextProperty(QString::fromLatin1(name), object);
}

// The singletons QML reaches by name, in the order the registration sets them.
void registerSingletons(QQmlApplicationEngine &engine)
{
    registerContextProperty(engine, "sysInfo", SysInfo::getInstance());
    registerContextProperty(engine, "DurationFormatter", pc_editor::DurationFormatter::getInstance());
    registerContextProperty(engine, "globalSignal", GlobalSignal::getInstance());
    registerContextProperty(engine, "actionableItemName", ActionableItemName::instance());
    registerContextProperty(engine, "crashTrackHelper", pc_editor::CrashTrackHelper::getInstance());
}

void createPopupManager(QQmlApplicationEngine &engine, QApplication &app)
{
    QQmlComponent component(&engine, kPopupManagerUrl);
    QObject *object = component.create(engine.rootContext());
    if (!component.errorString().isEmpty()) {
        logPopupManagerForensics(engine, component.errorString());
    }
    if (object != nullptr) {
        object->setParent(&app);
    }
    startup::popupManager = object;
    engine.rootContext()->setContextProperty(QStringLiteral("PopupManager"), object);
}
} // namespace

void metaRegister()
{
    StartupEventGuard guard(BusinessLog::Events::REGISTER_META_TYPE);
    if (startup::application == nullptr) {
        pc_editor::ErrorLogger() << "[Startup] application is nullptr";
        return;
    }
    if (startup::engine == nullptr) {
        pc_editor::ErrorLogger() << "[Startup] appEngine is nullptr";
        return;
    }
    // The view models, image providers and singleton context properties of the other
    // subsystems register here, in their places among these, as those subsystems are built.
    QQmlApplicationEngine &engine = *startup::engine;
    registerContextProperty(engine, "videoStutterDetector", VideoStutterDetectorManager::getInstance());
    qmlRegisterType<ActionableItemName>("ActionableItemName", 1, 0, "ActionableItemName");
    registerSingletons(engine);
    PerfMonitorManager::instance()->registerkeepAliveQMLContext(&engine);
    createPopupManager(engine, *startup::application);
    pc_editor::DebugLogger() << "[Startup] 自定义注册结束";
}
