#pragma once

#include <QObject>

namespace pc_editor {

// Switches crash reporting on and off for the user interface and the region logic, and carries
// the hooks through which the user interface checks that crash reporting works.
//
// The memory-fault hooks really corrupt memory, which only a build with AddressSanitizer stops
// at once; every other build keeps the hooks (and their signals on the bus) but only logs that
// the fault is not built in, so firing one can never damage a user's session.
class CrashTrackHelper : public QObject
{
    Q_OBJECT

public:
    static CrashTrackHelper *getInstance();

    // Whether this build raises the memory faults.
    static bool memoryFaultHooksBuilt();

    Q_INVOKABLE void enableUploadEvent(bool enable);

public slots:
    void onMockExplicitOomCrash();
    void onMockImplicitOomCrash();
    void onTestAsanHeapBufferOverflow();
    void onTestAsanStackBufferOverflow();
    void onTestAsanUseAfterFree();
    void onTestAsanDoubleFree();
    void onTestAsanGlobalBufferOverflow();
    void onTestAsanUseAfterScope();

private:
    explicit CrashTrackHelper(QObject *parent = nullptr);
};

} // namespace pc_editor
