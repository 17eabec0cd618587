#include "MetaRegister.h"

#include "ActionableItemName.h"
#include "AgencyManager.h"
#include "AudioSourceModel.h"
#include "BrightnessFilterAdjust.h"
#include "ColorsFilterAdjust.h"
#include "CommonSignal.h"
#include "CrashTrackHelper.h"
#include "DurationFormatter.h"
#include "EffectFilterAdjust.h"
#include "EventTracker.h"
#include "FilterAdjustProperty.h"
#include "FontManager.h"
#include "GlobalEventFilter.h"
#include "GlobalSignal.h"
#include "LocationManager.h"
#include "MediaSourceType.h"
#include "MediaType.h"
#include "MoueseEventType.h"
#include "NimboSetting.h"
#include "OverlayTextSourceModel.h"
#include "PerfMonitorManager.h"
#include "RegistrationHelpers.h"
#include "StartupEventGuard.h"
#include "StartupState.h"
#include "StreamLogger.h"
#include "StutterDetect.h"
#include "SysInfo.h"
#include "ThreadManager.h"
#include "Tools.h"
#include "TranslationHandler.h"
#include "VideoConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <unordered_map>
#include <vector>

using pc_editor::WarnLogger;

namespace {
const QUrl kPopupManagerUrl(QStringLiteral("qrc:/Controls/PopupManager.qml"));

// A creatable type in a module of its own name at version 1.0.
template <typename T>
void registerOwnModuleType(const char *name)
{
    qmlRegisterType<T>(name, 1, 0, name);
}

// The adjust panel's rows and groups, the clips QML creates, and the canvas configuration.
// The other view models of this block come with their subsystems.
void registerPanelTypes()
{
    qmlRegisterType<pc_editor::VideoConfig>("VideoConfig", 1, 0, "VideoConfig");
    registerOwnModuleType<FilterAdjustProperty>("FilterAdjustProperty");
    registerOwnModuleType<FilterAdjust>("FilterAdjust");
    registerOwnModuleType<BrightnessFilterAdjust>("BrightnessFilterAdjust");
    registerOwnModuleType<ColorsFilterAdjust>("ColorsFilterAdjust");
    registerOwnModuleType<EffectFilterAdjust>("EffectFilterAdjust");
    registerOwnModuleType<AudioSourceModel>("AudioSourceModel");
    registerOwnModuleType<OverlayTextSourceModel>("OverlayTextSourceModel");
}

// The user guide's item names and the enumeration holders.
void registerGuideAndEnumerationTypes()
{
    registerOwnModuleType<ActionableItemName>("ActionableItemName");
    qmlRegisterType<MoueseEventType>("UserGuideTypeModel", 1, 0, "MoueseEventType");
    qRegisterMetaType<MoueseEventType::EnumType>("MoueseEventType::EnumType");
    qRegisterMetaType<pc_editor::VideoConfig::CanvasRatioType>("pc_editor::VideoConfig::CanvasRatioType");
    qmlRegisterType<MediaType>("MediaTypeModel", 1, 0, "MediaType");
    qmlRegisterType<MediaSourceType>("MediaSourceTypeModel", 1, 0, "MediaSourceType");
    qRegisterMetaType<std::unordered_map<QString, std::vector<QString>>>(
        "std::unordered_map<QString, std::vector<QString>>");
}

// The singletons QML reaches by name, in the order the registration sets them.
void registerSingletons()
{
    setRootContextProperty("sysInfo", SysInfo::getInstance());
    setRootContextProperty("nimboSetting", NimboSetting::getInstance());
    setRootContextProperty("threadManager", ThreadManager::getInstance());
    setRootContextProperty("DurationFormatter", pc_editor::DurationFormatter::getInstance());
    setRootContextProperty("commonSignal", pc_editor::CommonSignal::getInstance());
    setRootContextProperty("Tools", Tools::getInstance());
    setRootContextProperty("StutterDetect", StutterDetect::getInstance());
    startup::engine->rootContext()->setContextProperty(QStringLiteral("startupTime"), startup::startupClockMs);
    setRootContextProperty("translationHandler", TranslationHandler::getInstance());
    setRootContextProperty("globalSignal", GlobalSignal::getInstance());
    setRootContextProperty("eventTracker", EventTracker::getInstance());
    setRootContextProperty("actionableItemName", ActionableItemName::instance());
    setRootContextProperty("crashTrackHelper", pc_editor::CrashTrackHelper::getInstance());
    setRootContextProperty("globalEventFilter", GlobalEventFilter::getInstance());
    setRootContextProperty("locationManager", LocationManager::getInstance());
    setRootContextProperty("FontManager", FontManager::getInstance());
}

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
    // The updater that knows the program's version comes with the network subsystem.
    pc_editor::DebugLogger() << "[Startup] 自定义注册开始";
    QQmlApplicationEngine &engine = *startup::engine;
    registerPanelTypes();
    // The image providers and the registration helpers of the editing facade, transitions,
    // export, highlights, theme, drafts and the material-open operator come in these places
    // with their subsystems.
    registerVideoStutterDetectorManager();
    setRootContextProperty("agencyManager", AgencyManager::getInstance());
    registerGuideAndEnumerationTypes();
    registerSingletons();
    PerfMonitorManager::instance()->registerkeepAliveQMLContext(&engine);
    createPopupManager(engine, *startup::application);
    // The window size manager, the file watcher and the shot-data fetcher come here with
    // their subsystems.
    pc_editor::DebugLogger() << "[Startup] 自定义注册结束";
}
