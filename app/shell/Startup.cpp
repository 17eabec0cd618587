#include "Startup.h"

#include "ABTestManager.h"
#include "AppScene.h"
#include "CrashTrack.h"
#include "DeviceManager.h"
#include "EncRcc.h"
#include "EngineRegistrationSeam.h"
#include "EventTracker.h"
#include "FontManager.h"
#include "GlobalEventFilter.h"
#include "InitialItem.h"
#include "ItemPosManager.h"
#include "LocationManager.h"
#include "MacTools.h"
#include "NimboDB.h"
#include "NimboSetting.h"
#include "PerfMonitorManager.h"
#include "PerformanceMonitor.h"
#include "QsgRenderCheck.h"
#include "SingleInstanceChannel.h"
#include "StartupEventGuard.h"
#include "StartupHandlers.h"
#include "StartupState.h"
#include "StreamLogger.h"
#include "TerminateRequestHandler.h"
#include "TranslationHandler.h"

#include "MltContext.h"
#include "mlt_log.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFont>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTextCodec>
#include <QtConcurrent>

#include <sys/resource.h>

using pc_editor::DebugLogger;

namespace {
constexpr qint64 kOneDayMs = 86400000;
} // namespace

qint64 clampStartTime(qint64 startMs, qint64 nowMs)
{
    if (startMs >= nowMs || nowMs - startMs > kOneDayMs) {
        return nowMs;
    }
    return startMs;
}

bool startByInitialItem()
{
    return NimboSetting::getInstance()->getBool(QStringLiteral("start_by_initial_item"), false);
}

void preConfigure()
{
    DebugLogger() << "[Startup] preConfigure start";
    qputenv("QT_QUICK_CONTROLS_STYLE", "Fusion");
    // Qt's GL contexts share with the engine's EGL contexts, so under X11 Qt must use EGL too.
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    DebugLogger() << "[Startup] preConfigure end";
}

void preSetSurfaceFormat()
{
    DebugLogger() << "[Startup] preSetSurfaceFormat start";
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(4, 1);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setColorSpace(QColorSpace(QColorSpace::SRgb));
    QSurfaceFormat::setDefaultFormat(format);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    DebugLogger() << "[Startup] preSetSurfaceFormat end";
}

bool startSingleInstance(QApplication &app)
{
    const QString socketPath = SingleInstanceChannel::defaultSocketPath();
    const QStringList files = SingleInstanceChannel::filesFromArguments(QCoreApplication::arguments());
    if (SingleInstanceChannel::handOver(socketPath, files)) {
        DebugLogger() << "[Startup] handed" << files.size() << "files to the running program";
        return false;
    }
    startup::singleInstanceChannel = new SingleInstanceChannel(socketPath, &app);
    startup::singleInstanceChannel->listen();
    startup::singleInstanceChannel->receive(files);
    return true;
}

bool shareGLContextWithEngine()
{
    QOpenGLContext *shareContext = QOpenGLContext::globalShareContext();
    auto *egl = shareContext != nullptr ? shareContext->nativeInterface<QNativeInterface::QEGLContext>() : nullptr;
    if (egl == nullptr) {
        pc_editor::WarnLogger() << "[Startup] no EGL share context: the engine's textures are not shared with Qt";
        return false;
    }
    if (!MltContext::setHostShareContext(egl->display(), egl->nativeContext())) {
        pc_editor::WarnLogger() << "[Startup] the engine refused Qt's share context";
        return false;
    }
    DebugLogger() << "[Startup] the engine shares Qt's GL context";
    return true;
}

void configureABTestManager()
{
    DebugLogger() << "[Startup] configureABTestManager init start";
    ABTestManager::getInstance()->init();
    DebugLogger() << "[Startup] configureABTestManager init end";
}

void configureBeforeInit()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString oldFolder = dataFolder + QStringLiteral("/user_data");
    const QString newFolder = dataFolder + QStringLiteral("/media_db");
    // A plain rename would replace an empty "media_db"; an existing one keeps both folders as they are.
    if (QDir(oldFolder).exists() && !QFileInfo::exists(newFolder)) {
        QDir().rename(oldFolder, newFolder);
    }
    LocationManager::getInstance();
}

void registerQMLQrc()
{
    DebugLogger() << "[Startup] registerQMLQrc start";
    const QString resources = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
    if (NimboSetting::getInstance()->getBool(QStringLiteral("async_register_enc_rcc"), false)) {
        startup::futureSynchronizer.addFuture(QtConcurrent::run([resources] {
            registerEncRcc(resources + QStringLiteral("/qml.enc"), startup::qmlBundleBuffer);
        }));
        startup::futureSynchronizer.addFuture(QtConcurrent::run([resources] {
            registerEncRcc(resources + QStringLiteral("/qml_config.enc"), startup::qmlConfigBundleBuffer);
        }));
        startup::futureSynchronizer.addFuture(QtConcurrent::run([resources] {
            registerEncRcc(resources + QStringLiteral("/qml_controls.enc"), startup::qmlControlsBundleBuffer);
        }));
        startup::futureSynchronizer.waitForFinished();
    } else {
        registerEncRcc(resources + QStringLiteral("/qml.enc"), startup::qmlBundleBuffer);
        registerEncRcc(resources + QStringLiteral("/qml_config.enc"), startup::qmlConfigBundleBuffer);
        registerEncRcc(resources + QStringLiteral("/qml_controls.enc"), startup::qmlControlsBundleBuffer);
    }
    DebugLogger() << "[Startup] registerQMLQrc end";
}

void initApp(QApplication &app)
{
    _app_scene_set(1, "app_scene_app_start");
    startup::application = &app;
    registerQMLQrc();
    app.installEventFilter(GlobalEventFilter::getInstance());
    PerfMonitorManager::instance()->installEventFilter(app);
    CrashTrack::customQInstallMessageHandler(CrashTrack::qtlog);
    mlt_log_set_callback(CrashTrack::mltFileLogHandler);
    DebugLogger() << "[Startup] initapp start";
    FontManager::getInstance()->init();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QFont font(QStringLiteral("PingFang SC"));
    font.setStyleName(QStringLiteral("Medium"));
    font.setWeight(QFont::Medium);
    QApplication::setFont(font);
    startup::performanceMonitor = new PerformanceMonitor(nullptr);
    DebugLogger() << "[Startup] initapp end";
}

void initEngine(QQmlApplicationEngine &engine)
{
    StartupEventGuard guard(BusinessLog::Events::INIT_ENGINE);
    DebugLogger() << "[Startup] initEngine start";
    ItemPosManager::instance()->setEngine(&engine);
    QsgRenderCheck::getInstance()->set_engine(&engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
}

void configureFdLimits()
{
    struct rlimit limits {};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0) {
        return;
    }
    if (limits.rlim_cur < kMinOpenFiles) {
        limits.rlim_cur = kMinOpenFiles;
        setrlimit(RLIMIT_NOFILE, &limits);
    }
}

void configureSentry()
{
    StartupEventGuard guard(BusinessLog::Events::INIT_SENTRY);
    const bool consent = NimboSetting::getInstance()->getBool(QStringLiteral("needReport"), false)
        && !LocationManager::getInstance()->isInEURegion();
    CrashTrack::setupSentry(consent, false);
}

void configureEventTracker()
{
    StartupEventGuard guard(BusinessLog::Events::INIT_EVENT_TRACKER);
    DebugLogger() << "[Startup] configureMlt EventTracker init start";
    EventTracker::getInstance()->initSDK();
    DebugLogger() << "[Startup] configureMlt EventTracker init end";
}

void configureProject()
{
    StartupEventGuard guard(BusinessLog::Events::CONFIGURE_PROJECT);
    TranslationHandler::getInstance()->setupLanguage();
    NimboDB::getInstance()->open();
    connectStartupHandlers();
    // Both report into the bus, so they start once its handlers are connected.
    MacTools::getInstance();
    TerminateRequestHandler::getInstance();
    connectWindowHandlers();
}

int registerEngineServices(const QString &performanceSettings, const std::function<void()> &registerDeflickerStep)
{
    DebugLogger() << "[Startup] configureMlt register start";
    const int result = engineRegistrationSeam(EngineRegistration::RegisterAll);
    engineRegistrationSeam(EngineRegistration::Panorama);
    engineRegistrationSeam(EngineRegistration::NoiseReduction);
    engineRegistrationSeam(EngineRegistration::Shutter);
    engineRegistrationSeam(EngineRegistration::Glowgrade);
    engineRegistrationSeam(EngineRegistration::Tween);
    registerDeflickerStep();
    device::DeviceManager::getInstance()->initializeAllDevices();
    engineRegistrationSeam(EngineRegistration::PerformanceConfig, performanceSettings.toUtf8());
    DebugLogger() << "[Startup] configureMlt register end";
    return result;
}

int configureMlt()
{
    StartupEventGuard guard(BusinessLog::Events::CONFIGURE_MLT);
    return registerEngineServices(NimboSetting::getInstance()->getString(QStringLiteral("PerformanceSettings"), QString()),
                                  [] { registerDeflicker(); });
}

void registerDeflicker()
{
    engineRegistrationSeam(EngineRegistration::Deflicker);
}

void purge()
{
    delete startup::windowSizeManager;
    startup::windowSizeManager = nullptr;
    delete startup::popupManager;
    startup::popupManager = nullptr;
    startup::application = nullptr;
    startup::engine = nullptr;
    delete startup::performanceMonitor;
    startup::performanceMonitor = nullptr;
    if (startByInitialItem()) {
        for (const std::shared_ptr<InitialItem> &item : startup::initializer.items()) {
            if (item) {
                item->purge();
            }
        }
    }
}
