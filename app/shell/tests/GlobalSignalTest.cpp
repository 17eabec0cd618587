#include "GlobalSignal.h"
#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using testing_support::ensureGuiApplication;
using testing_support::processEventsUntil;

class GlobalSignalTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureGuiApplication(); }

    GlobalSignalBase *bus() const { return GlobalSignal::getInstance(); }
};

TEST_F(GlobalSignalTest, MetaObjectIsTheBaseWithEverySignalAndItsDefaultedVariants)
{
    const QMetaObject *meta = bus()->metaObject();
    EXPECT_STREQ(meta->className(), "GlobalSignalBase");
    EXPECT_EQ(meta, &GlobalSignalBase::staticMetaObject);

    int signalMethods = 0;
    int clones = 0;
    QSet<QByteArray> names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        ASSERT_EQ(method.methodType(), QMetaMethod::Signal) << method.methodSignature().constData();
        ++signalMethods;
        if (method.attributes() & QMetaMethod::Cloned) {
            ++clones;
        }
        names.insert(method.name());
    }
    EXPECT_EQ(names.size(), 399);
    EXPECT_EQ(clones, 35);
    EXPECT_EQ(signalMethods, 434);
}

TEST_F(GlobalSignalTest, SignaturesKeepTheNamesTheUserInterfaceBindsTo)
{
    const char *const signatures[] = {
        "trackVisisbleLeftChanged(int64_t)",
        "refreshAudioSetttingPanel()",
        "startProtocal(QRectF)",
        "switchPanoromaPanel()",
        "addKeyFrameBtnPosUpadate(int,int,int,int)",
        "quitApp(bool)",
        "quitApp()",
        "toast(QString,QString)",
        "toast(QString)",
        "metaComplete()",
        "clipsDragMoveEnd(QList<std::pair<ClipMoveQPair,ClipMoveQPair>>,QList<FragmentModelPtr>)",
        "trackingEditAction(bool,bool,bool,QString,bool,bool,MediaTypeEnum,bool,bool)",
        "trackingEditAction(bool)",
        "exportImageSaved(QString,pc_editor::VideoConfig::CanvasRatioType)",
        "replaceMediaInFragment(VideoSourceModelPtr,QString,qlonglong,qlonglong,qlonglong,bool,bool)",
        "startAutoTest(QQmlApplicationEngine*,bool,QStringList)",
    };
    for (const char *signature : signatures) {
        EXPECT_GE(bus()->metaObject()->indexOfSignal(signature), 0) << signature;
    }
    const QMetaMethod quit = bus()->metaObject()->method(bus()->metaObject()->indexOfSignal("quitApp(bool)"));
    EXPECT_EQ(quit.parameterNames(), QList<QByteArray>{"isExiting"});
}

TEST_F(GlobalSignalTest, ChannelsAreConstantPropertiesOfTheEmbeddedObjects)
{
    struct Channel
    {
        const char *property;
        QObject *object;
    };
    const Channel channels[] = {
        {"textLayerSignal", bus()->textLayerSignal()},
        {"textSettingSignal", bus()->textSettingSignal()},
        {"textControllerSignal", bus()->textControllerSignal()},
    };
    for (const Channel &channel : channels) {
        const QMetaProperty property
            = bus()->metaObject()->property(bus()->metaObject()->indexOfProperty(channel.property));
        ASSERT_TRUE(property.isValid()) << channel.property;
        EXPECT_TRUE(property.isConstant()) << channel.property;
        EXPECT_FALSE(property.isWritable()) << channel.property;
        EXPECT_EQ(property.read(bus()).value<QObject *>(), channel.object) << channel.property;
        EXPECT_EQ(channel.object->parent(), nullptr) << channel.property;
    }
    EXPECT_NE(static_cast<QObject *>(bus()->textLayerSignal()), static_cast<QObject *>(bus()->textSettingSignal()));
}

// The first calls must race for the test to mean anything, so it runs in a fresh process.
TEST(GlobalSignalInstanceTest, ConcurrentFirstCallsGetOneObject)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr int kThreads = 8;
            std::atomic<bool> go{false};
            std::vector<GlobalSignal *> seen(kThreads, nullptr);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([&, i] {
                    while (!go.load()) { }
                    seen[i] = GlobalSignal::getInstance();
                });
            }
            go.store(true);
            for (std::thread &thread : threads) {
                thread.join();
            }
            bool same = seen[0] != nullptr;
            for (GlobalSignal *instance : seen) {
                same = same && instance == seen[0];
            }
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GlobalSignalTest, EmissionsFromAnotherThreadArriveQueuedOnTheListenersThread)
{
    QObject listener;
    QThread *receivedOn = nullptr;
    int received = 0;
    QString message;
    QString panel = QStringLiteral("unset");
    qlonglong frames = 0;
    bool mustReset = true;
    QList<std::pair<ClipMoveQPair, ClipMoveQPair>> moves;
    QObject::connect(bus(), &GlobalSignalBase::toast, &listener, [&](const QString &msg, const QString &panelName) {
        receivedOn = QThread::currentThread();
        message = msg;
        panel = panelName;
        ++received;
    });
    QObject::connect(bus(), &GlobalSignalBase::trackTotalFrameChanged, &listener, [&](qlonglong value, bool reset) {
        frames = value;
        mustReset = reset;
        ++received;
    });
    QObject::connect(
        bus(), &GlobalSignalBase::clipsDragMoveEnd, &listener,
        [&](const QList<std::pair<ClipMoveQPair, ClipMoveQPair>> &moveList, const QList<FragmentModelPtr> &) {
            moves = moveList;
            ++received;
        });

    std::thread worker([this] {
        emit bus()->toast(QStringLiteral("saved"));
        emit bus()->trackTotalFrameChanged(1200);
        const ClipMoveQPair from{ClipLocation(ZKDramaTractorVideo, 0, 2), 3000};
        const ClipMoveQPair to{ClipLocation(ZKDramaTractorOverlay, 1, 0), 6000};
        emit bus()->clipsDragMoveEnd({{from, to}}, {});
    });
    worker.join();
    // Queued: nothing has run on this thread yet.
    EXPECT_EQ(received, 0);

    ASSERT_TRUE(processEventsUntil([&] { return received == 3; }));
    EXPECT_EQ(receivedOn, QThread::currentThread());
    EXPECT_EQ(message, QStringLiteral("saved"));
    EXPECT_EQ(panel, QString());
    EXPECT_EQ(frames, 1200);
    EXPECT_FALSE(mustReset);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].first.first, ClipLocation(ZKDramaTractorVideo, 0, 2));
    EXPECT_EQ(moves[0].second.first.tractorType, ZKDramaTractorOverlay);
    EXPECT_EQ(moves[0].second.second, 6000);
}

TEST_F(GlobalSignalTest, DestroyedListenerHearsNothingMore)
{
    int calls = 0;
    auto *listener = new QObject;
    QObject::connect(bus(), &GlobalSignalBase::refreshAllView, listener, [&] { ++calls; });
    emit bus()->refreshAllView();
    EXPECT_EQ(calls, 1);
    delete listener;
    emit bus()->refreshAllView();
    EXPECT_EQ(calls, 1);
}

TEST_F(GlobalSignalTest, QmlCallsMayLeaveOutDefaultedArguments)
{
    QObject listener;
    QList<bool> quits;
    QStringList panels;
    MediaTypeEnum mediaType = MediaType::KVEL_REMUX_RECORD_PANO_FLAT;
    QString trackingPath = QStringLiteral("unset");
    QObject::connect(bus(), &GlobalSignalBase::quitApp, &listener, [&](bool isExiting) { quits.append(isExiting); });
    QObject::connect(bus(), &GlobalSignalBase::toast, &listener,
                     [&](const QString &, const QString &panelName) { panels.append(panelName); });
    QObject::connect(bus(), &GlobalSignalBase::trackingEditAction, &listener,
                     [&](bool, bool, bool, const QString &path, bool, bool, MediaTypeEnum type, bool, bool) {
                         trackingPath = path;
                         mediaType = type;
                     });

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("globalSignal"), bus());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property string heard: ""
            property var connections: Connections {
                target: globalSignal
                function onToast(msg, panelName) { heard = msg + "|" + panelName }
            }
            Component.onCompleted: {
                globalSignal.quitApp()
                globalSignal.quitApp(true)
                globalSignal.toast("one")
                globalSignal.toast("two", "tracks")
                globalSignal.trackingEditAction(true)
            }
        }
    )",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();

    EXPECT_EQ(quits, (QList<bool>{false, true}));
    EXPECT_EQ(panels, (QStringList{QString(), QStringLiteral("tracks")}));
    EXPECT_EQ(object->property("heard").toString(), QStringLiteral("two|tracks"));
    EXPECT_EQ(trackingPath, QString());
    EXPECT_EQ(mediaType, MediaType::KVEL_REMUX_RECORD_UNKNOWN);
}

TEST_F(GlobalSignalTest, TextChannelsCarryTheirOwnSignals)
{
    QObject listener;
    QStringList keys;
    int moved = 0;
    QObject::connect(
        bus()->textLayerSignal(), &OverlayTextLayerSignal::textPropertyChanged, &listener,
        [&](const OverlayTextDataModelPtr &, const QString &key) { keys.append(QStringLiteral("layer:") + key); });
    QObject::connect(
        bus()->textSettingSignal(), &OverlayTextSettingSignal::textPropertyChanged, &listener,
        [&](const OverlayTextDataModelPtr &, const QString &key) { keys.append(QStringLiteral("setting:") + key); });
    QObject::connect(bus()->textControllerSignal(), &OverlayTextControllerSignal::textModelMoved, &listener,
                     [&] { ++moved; });

    emit bus()->textLayerSignal()->textPropertyChanged(nullptr, QStringLiteral("scale"));
    emit bus()->textSettingSignal()->textPropertyChanged(nullptr, QStringLiteral("rotate"));
    emit bus()->textControllerSignal()->textModelMoved();

    EXPECT_EQ(keys, (QStringList{QStringLiteral("layer:scale"), QStringLiteral("setting:rotate")}));
    EXPECT_EQ(moved, 1);
}

} // namespace
