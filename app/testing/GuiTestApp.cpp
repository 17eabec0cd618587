#include "GuiTestApp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

namespace testing_support {

namespace {
// Only a bound against a hang: every wait in the tests ends as soon as its event arrives.
constexpr int kMaxWaitMs = 30000;
} // namespace

void ensureGuiApplication()
{
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "qelt-tests";
    static char *argv[] = {name, nullptr};
    // Reachable through this pointer until the program ends, so never reported as a leak.
    static QGuiApplication *application = new QGuiApplication(argc, argv);
    (void)application;
}

bool processEventsUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(kMaxWaitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

} // namespace testing_support

// Fontconfig keeps a few bytes of its configuration parse unreferenced for the life of the
// process (Qt populates the font database through it the first time text is laid out). That is
// the system library's, not ours, so the leak checker is told to ignore it in test programs.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
