#include "QmlConstants.h"

#include "InstanceRecord.h"
#include "TranslationHandler.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
// The maker's web content host and home page; build settings of this program.
const QString kContentHost = QStringLiteral("https://content.qeltstudio.com");
const QString kHomePage = QStringLiteral("https://www.qeltstudio.com");
const QString kWebFolder = QStringLiteral("/web/qelt/");

InstanceRecord<QmlConstants> g_record;

QString withLanguage(const QString &address)
{
    return address + QStringLiteral("?lang=") + TranslationHandler::getInstance()->usedCode();
}

void registerQmlConstants()
{
    qmlRegisterSingletonType<QmlConstants>("QmlConstants", 1, 0, "QmlConstants", [](QQmlEngine *, QJSEngine *) -> QObject * {
        QmlConstants *constants = QmlConstants::getInstance();
        // The engine must not delete the one instance when it goes.
        QQmlEngine::setObjectOwnership(constants, QQmlEngine::CppOwnership);
        return constants;
    });
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerQmlConstants)

QmlConstants *QmlConstants::getInstance()
{
    return g_record.obtain([] { return new QmlConstants(); });
}

QString QmlConstants::trackingSDKVersion() const
{
    return QStringLiteral("1.0.1.55.3317177");
}

QString QmlConstants::deviceLutLogmName() const
{
    return QStringLiteral("QLOG");
}

QString QmlConstants::appShowName() const
{
    return QStringLiteral("Qelt Studio");
}

QString QmlConstants::termsWebSite() const
{
    return kContentHost + kWebFolder + QStringLiteral("app_terms_modern.html");
}

QString QmlConstants::policyWebSite() const
{
    return kContentHost + kWebFolder + QStringLiteral("privacy_notice_modern.html");
}

QString QmlConstants::officicalWebSite() const
{
    return kHomePage;
}

bool QmlConstants::isWhiteQelt() const
{
    return true;
}

QString QmlConstants::officicalWebHelp() const
{
    return withLanguage(kContentHost + kWebFolder + QStringLiteral("qa.html"));
}

QString QmlConstants::prPluginWebsite() const
{
    return withLanguage(kHomePage);
}
