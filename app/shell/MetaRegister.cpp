#include "MetaRegister.h"

#include "StartupEventGuard.h"
#include "StartupState.h"
#include "StreamLogger.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>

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
    // The view models, image providers and singleton context properties register here as their
    // subsystems are built; the popup manager is what the main window needs from the start.
    createPopupManager(*startup::engine, *startup::application);
    pc_editor::DebugLogger() << "[Startup] 自定义注册结束";
}
