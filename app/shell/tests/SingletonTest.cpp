#include "CommonSignal.h"
#include "GuiTestApp.h"
#include "InstanceRecord.h"
#include "MessageCapture.h"
#include "QmlConstants.h"
#include "ThreadManager.h"
#include "ThreadPool.h"
#include "TranslationHandler.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <barrier>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

// Calls get from several threads released at the same moment; returns what each received.
std::vector<const void *> obtainTogether(const std::function<const void *()> &get)
{
    std::vector<const void *> results(kThreads, nullptr);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[size_t(i)] = get();
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    return results;
}

struct Counted {
    static inline std::atomic<int> constructed{0};
    Counted()
    {
        ++constructed;
        // Widens the window in which the other threads arrive during construction.
        std::this_thread::yield();
    }
};

TEST(InstanceRecordTest, ConcurrentFirstCallsShareOneInstanceMadeOnce)
{
    static InstanceRecord<Counted> record;
    EXPECT_EQ(record.existing(), nullptr);
    const std::vector<const void *> results = obtainTogether([] { return static_cast<const void *>(record.obtain()); });
    EXPECT_EQ(Counted::constructed.load(), 1);
    EXPECT_EQ(std::set<const void *>(results.begin(), results.end()).size(), 1u);
    EXPECT_EQ(record.existing(), results.front());
    EXPECT_EQ(record.obtain(), results.front());
}

TEST(InstanceRecordTest, AThrowingConstructionLeavesNothingAndIsTriedAgain)
{
    static InstanceRecord<int> record;
    int attempts = 0;
    auto failing = [&attempts]() -> int * {
        ++attempts;
        throw std::runtime_error("not yet");
    };
    EXPECT_THROW(record.obtain(failing), std::runtime_error);
    EXPECT_EQ(record.existing(), nullptr);
    EXPECT_THROW(record.obtain(failing), std::runtime_error);
    EXPECT_EQ(attempts, 2);
    int *made = record.obtain([] { return new int(7); });
    EXPECT_EQ(*made, 7);
    EXPECT_EQ(record.obtain(failing), made);
    EXPECT_EQ(attempts, 2);
}

struct ServiceCase {
    const char *name;
    std::function<const void *()> get;
};

TEST(ServiceInstancesTest, EveryServiceIsOneObjectAcrossThreads)
{
    testing_support::ensureGuiApplication();
    const ServiceCase cases[] = {
        {"ThreadPool", [] { return static_cast<const void *>(ThreadPool::getInstance()); }},
        {"ThreadManager", [] { return static_cast<const void *>(ThreadManager::getInstance()); }},
        {"CommonSignal", [] { return static_cast<const void *>(pc_editor::CommonSignal::getInstance()); }},
        {"QmlConstants", [] { return static_cast<const void *>(QmlConstants::getInstance()); }},
        {"TranslationHandler", [] { return static_cast<const void *>(TranslationHandler::getInstance()); }},
    };
    for (const ServiceCase &c : cases) {
        const std::vector<const void *> results = obtainTogether(c.get);
        EXPECT_NE(results.front(), nullptr) << c.name;
        EXPECT_EQ(std::set<const void *>(results.begin(), results.end()).size(), 1u) << c.name;
        EXPECT_EQ(c.get(), results.front()) << c.name;
    }
}

TEST(ThreadManagerTest, AWorkItemRunsOnAPoolThreadAndLogsItsStartAndEnd)
{
    testing_support::MessageCapture capture;
    ThreadManager *manager = ThreadManager::getInstance();
    EXPECT_FALSE(ThreadPool::getInstance()->getWaitForDone());
    // As QML calls it, without the priority. Direct: the manager may belong to the thread that
    // first asked for it.
    ASSERT_TRUE(QMetaObject::invokeMethod(manager, "createWorkRunnableTask", Qt::DirectConnection));
    QThreadPool::globalInstance()->waitForDone();

    QString started;
    QString finished;
    for (const QString &message : capture.messages()) {
        if (message.startsWith(QStringLiteral("Running in a background thread "))) {
            started = message.section(QLatin1Char(' '), -1);
        } else if (message.startsWith(QStringLiteral("Finished running"))) {
            finished = message.section(QLatin1Char(' '), -1);
        }
    }
    EXPECT_FALSE(started.isEmpty()) << capture.messages().join('\n').toStdString();
    EXPECT_EQ(started, finished);
    EXPECT_EQ(capture.count(QStringLiteral("work()")), 1);
}

TEST(ThreadManagerTest, ExitWithoutWaitForDoneOnlyLogs)
{
    testing_support::MessageCapture capture;
    ThreadPool::getInstance()->setWaitForDone(false);
    ThreadPool::getInstance()->exit();
    EXPECT_EQ(capture.count(QStringLiteral("ThreadPool exit() m_waitForDone: false")), 1)
        << capture.messages().join('\n').toStdString();
}

TEST(CommonSignalTest, EveryHandlerGetsTheRequestTypeBeforeTheCallReturns)
{
    pc_editor::CommonSignal *signal = pc_editor::CommonSignal::getInstance();
    QStringList first;
    QStringList second;
    QObject context;
    QObject::connect(signal, &pc_editor::CommonSignal::onRefreshDataWhenNoNetwork, &context,
                     [&first](const QString &type) { first.append(type); });
    QObject::connect(signal, &pc_editor::CommonSignal::onRefreshDataWhenNoNetwork, &context,
                     [&second](const QString &type) { second.append(type); });
    signal->refreshDataWhenNoNetwork(QStringLiteral("banner"));
    EXPECT_EQ(first, QStringList{QStringLiteral("banner")});
    EXPECT_EQ(second, QStringList{QStringLiteral("banner")});
}

TEST(QmlConstantsTest, HelpAddressesCarryTheLanguageInUseAtEachCall)
{
    testing_support::ensureGuiApplication();
    TranslationHandler *handler = TranslationHandler::getInstance();
    const QString saved = handler->usedCode();
    const QmlConstants *constants = QmlConstants::getInstance();

    handler->setUsedCode(QStringLiteral("ja"));
    EXPECT_TRUE(constants->officicalWebHelp().endsWith(QStringLiteral("/web/qelt/qa.html?lang=ja")));
    EXPECT_EQ(constants->prPluginWebsite(), constants->officicalWebSite() + QStringLiteral("?lang=ja"));
    handler->setUsedCode(QStringLiteral("zh_Hant"));
    EXPECT_TRUE(constants->officicalWebHelp().endsWith(QStringLiteral("?lang=zh_Hant")));
    EXPECT_TRUE(constants->termsWebSite().endsWith(QStringLiteral("/web/qelt/app_terms_modern.html")));
    EXPECT_TRUE(constants->policyWebSite().endsWith(QStringLiteral("/web/qelt/privacy_notice_modern.html")));
    EXPECT_TRUE(constants->isWhiteQelt());
    EXPECT_EQ(constants->appShowName(), QStringLiteral("Qelt Studio"));
    handler->setUsedCode(saved);
}

} // namespace
