// The QML registration against the program's own bundles, on Qt's offscreen platform.

#include "EncRcc.h"
#include "MessageCapture.h"
#include "MetaRegister.h"
#include "MoueseEventType.h"
#include "MediaType.h"
#include "PerfMonitorManager.h"
#include "StartupState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDataStream>
#include <QMetaEnum>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

#include <memory>

namespace {

QApplication *application()
{
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // The offscreen platform has no GL to render with.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        static int argc = 1;
        static char name[] = "qelt-registration-tests";
        static char *argv[] = {name, nullptr};
        auto *made = new QApplication(argc, argv);
        const QString resources = QStringLiteral(QELT_TEST_RESOURCES_DIR);
        registerEncRcc(resources + QStringLiteral("/qml.enc"), startup::qmlBundleBuffer);
        registerEncRcc(resources + QStringLiteral("/qml_config.enc"), startup::qmlConfigBundleBuffer);
        registerEncRcc(resources + QStringLiteral("/qml_controls.enc"), startup::qmlControlsBundleBuffer);
        return made;
    }();
    return app;
}

// Points the start-up unit at a fresh engine for one test.
class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        startup::application = application();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        startup::engine = m_engine.get();
    }

    void TearDown() override
    {
        delete startup::popupManager;
        startup::popupManager = nullptr;
        startup::engine = nullptr;
        startup::application = nullptr;
    }

    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

const char *const kProbe = R"(
import QtQml
import MediaTypeModel 1.0
import MediaSourceTypeModel 1.0
import UserGuideTypeModel 1.0
import BrightnessFilterAdjust 1.0
import QmlConstants 1.0
QtObject {
    property int pano: MediaType.KVEL_REMUX_RECORD_PANO_FLAT
    property int fromHighlight: MediaSourceType.FROM_HIGHLIGHT
    property int drag: MoueseEventType.DRAG
    property string name: QmlConstants.appShowName()
    property var light: BrightnessFilterAdjust {}
    property int rows: light.allParameter.length
    property string firstRow: light.allParameter[0].mltName
    property bool singletons: globalSignal !== null && commonSignal !== null && threadManager !== null
        && translationHandler !== null && nimboSetting !== null && sysInfo !== null && Tools !== null
        && agencyManager !== null && videoStutterDetector !== null && PopupManager !== null
    property double started: startupTime
    property string usedCode: translationHandler.usedCode
}
)";

TEST_F(RegistrationTest, TheMainDocumentAndTheRegisteredNamesLoad)
{
    metaRegister();
    ASSERT_NE(startup::popupManager, nullptr);

    testing_support::MessageCapture capture;
    m_engine->load(startup::mainDocumentUrl);
    ASSERT_EQ(m_engine->rootObjects().size(), 1) << capture.messages().join('\n').toStdString();
    auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->title(), QStringLiteral("Qelt Studio"));

    QQmlComponent component(m_engine.get());
    component.setData(kProbe, QUrl(QStringLiteral("qrc:/probe.qml")));
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_NE(probe, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(probe->property("pano").toInt(), 48);
    EXPECT_EQ(probe->property("fromHighlight").toInt(), 1);
    EXPECT_EQ(probe->property("drag").toInt(), 5);
    EXPECT_EQ(probe->property("name").toString(), QStringLiteral("Qelt Studio"));
    EXPECT_EQ(probe->property("rows").toInt(), 7);
    EXPECT_EQ(probe->property("firstRow").toString(), QStringLiteral("exposure"));
    EXPECT_TRUE(probe->property("singletons").toBool());
    EXPECT_EQ(probe->property("started").toLongLong(), startup::startupClockMs);
    EXPECT_FALSE(probe->property("usedCode").toString().isEmpty());
    EXPECT_TRUE(capture.messages().filter(QStringLiteral("ReferenceError")).isEmpty())
        << capture.messages().join('\n').toStdString();
}

TEST_F(RegistrationTest, WithoutTheApplicationNothingIsRegistered)
{
    startup::application = nullptr;
    testing_support::MessageCapture capture;
    metaRegister();
    EXPECT_EQ(capture.count(QStringLiteral("[Startup] application is nullptr")), 1);
    EXPECT_FALSE(m_engine->rootContext()->contextProperty(QStringLiteral("translationHandler")).isValid());
    EXPECT_EQ(startup::popupManager, nullptr);
}

TEST(EnumerationHolderTest, MouseEventKindsTravelByValueAndPrintByName)
{
    qRegisterMetaType<MoueseEventType::EnumType>("MoueseEventType::EnumType");
    const QMetaType type = QMetaType::fromName("MoueseEventType::EnumType");
    ASSERT_TRUE(type.isValid());
    EXPECT_EQ(type, QMetaType::fromType<MoueseEventType::EnumType>());

    for (const MoueseEventType::EnumType kind : {MoueseEventType::CLICK, MoueseEventType::REALSE, MoueseEventType::DRAG}) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(kind);
        }
        QDataStream in(bytes);
        QVariant back;
        in >> back;
        EXPECT_EQ(back.value<MoueseEventType::EnumType>(), kind);
    }
    const QVariant lower = QVariant::fromValue(MoueseEventType::HOVER);
    const QVariant higher = QVariant::fromValue(MoueseEventType::PRESS);
    EXPECT_EQ(QVariant::compare(lower, higher), QPartialOrdering::Less);

    QString printed;
    QDebug(&printed) << MoueseEventType::REALSE;
    EXPECT_TRUE(printed.contains(QStringLiteral("REALSE"))) << printed.toStdString();
}

TEST(EnumerationHolderTest, RecordingModesLeaveTheCamerasGaps)
{
    const QMetaEnum modes = QMetaEnum::fromType<MediaType::EnumType>();
    EXPECT_EQ(modes.keyCount(), 43);
    for (const int missing : {28, 29, 31, 44, 45, 46, 47}) {
        EXPECT_EQ(modes.valueToKey(missing), nullptr) << missing;
    }
    EXPECT_STREQ(modes.valueToKey(48), "KVEL_REMUX_RECORD_PANO_FLAT");
    EXPECT_STREQ(modes.valueToKey(-1), "KVEL_REMUX_RECORD_UNKNOWN");
}

} // namespace
