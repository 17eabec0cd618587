#include "RegistrationHelpers.h"

#include "StartupState.h"
#include "VideoStutterDetectorManager.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>

void setRootContextProperty(const char *name, QObject *object)
{
    startup::engine->rootContext()->setContextProperty(QString::fromLatin1(name), object);
}

void registerVideoStutterDetectorManager()
{
    if (startup::engine == nullptr) {
        return;
    }
    setRootContextProperty("videoStutterDetector", VideoStutterDetectorManager::getInstance());
}
