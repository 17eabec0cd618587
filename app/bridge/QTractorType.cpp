#include "QTractorType.h"

#include "ZKDramaTractorType.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <mutex>

namespace {

void registerTractorTypeSingleton()
{
    qmlRegisterSingletonType<QTractorType>("QTractorType", 1, 0, "QTractorType",
                                           [](QQmlEngine *, QJSEngine *) -> QObject * {
                                               QTractorType *types = QTractorType::getInstance();
                                               // The engine must not delete the one instance.
                                               QQmlEngine::setObjectOwnership(types, QQmlEngine::CppOwnership);
                                               return types;
                                           });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTractorTypeSingleton)

QTractorType *QTractorType::getInstance()
{
    static std::once_flag once;
    static QTractorType *instance = nullptr;
    std::call_once(once, [] { instance = new QTractorType(); });
    return instance;
}

int QTractorType::audio() const
{
    return ZKDramaTractorAudio;
}

int QTractorType::video() const
{
    return ZKDramaTractorVideo;
}

int QTractorType::overlay() const
{
    return ZKDramaTractorOverlay;
}

int QTractorType::cover() const
{
    return ZKDramaTractorCover;
}
