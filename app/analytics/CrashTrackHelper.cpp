#include "CrashTrackHelper.h"

#include "CrashTrack.h"
#include "GlobalSignal.h"
#include "StreamLogger.h"

#include <QByteArray>

#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define QELT_MEMORY_FAULT_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QELT_MEMORY_FAULT_HOOKS 1
#endif
#endif

namespace pc_editor {

namespace {
enum class MemoryFault {
    HeapBufferOverflow,
    StackBufferOverflow,
    UseAfterFree,
    DoubleFree,
    GlobalBufferOverflow,
    UseAfterScope,
};

#ifdef QELT_MEMORY_FAULT_HOOKS
const char *const kNotDetected = " - 如果看到此日志,说明ASAN未检测到错误";
const char *const kTestDone = "测试完成";

// The target of the global overflow; it must be a real, instrumented global.
char g_faultBuffer[8];

// Indices and pointers go through volatile objects so the compiler neither proves the faults
// nor optimises them away.
volatile int g_pastTheEnd = 8;

void heapBufferOverflow()
{
    char *buffer = new char[8];
    volatile char value = buffer[g_pastTheEnd];
    (void)value;
    delete[] buffer;
}

void stackBufferOverflow()
{
    volatile char buffer[8] = {};
    buffer[g_pastTheEnd] = 1;
    (void)buffer[0];
}

void useAfterFree()
{
    int *volatile value = new int(1);
    delete value;
    volatile int read = *value;
    (void)read;
}

void doubleFree()
{
    void *volatile block = std::malloc(8);
    std::free(block);
    std::free(block);
}

void globalBufferOverflow()
{
    volatile char value = g_faultBuffer[g_pastTheEnd];
    (void)value;
}

int useAfterScope()
{
    volatile int *volatile escaped = nullptr;
    {
        volatile int local = 5;
        escaped = &local;
    }
    return *escaped;
}

// Raises the fault; returns only when the sanitizer did not stop the process.
void raise(MemoryFault fault)
{
    switch (fault) {
    case MemoryFault::HeapBufferOverflow:
        heapBufferOverflow();
        break;
    case MemoryFault::StackBufferOverflow:
        stackBufferOverflow();
        break;
    case MemoryFault::UseAfterFree:
        useAfterFree();
        break;
    case MemoryFault::DoubleFree:
        doubleFree();
        break;
    case MemoryFault::GlobalBufferOverflow:
        globalBufferOverflow();
        break;
    case MemoryFault::UseAfterScope: {
        const QByteArray line = "value = " + QByteArray::number(useAfterScope()) + kNotDetected;
        DebugLogger() << line.constData();
        return;
    }
    }
    DebugLogger() << (QByteArray(kTestDone) + kNotDetected).constData();
}
#endif

void runFaultHook(MemoryFault fault, const char *title, const char *announcement)
{
    DebugLogger() << title;
#ifdef QELT_MEMORY_FAULT_HOOKS
    DebugLogger() << announcement;
    raise(fault);
#else
    (void)fault;
    (void)announcement;
    DebugLogger() << "[CrashTrackHelper] memory-fault test not built into this build";
#endif
}
} // namespace

CrashTrackHelper *CrashTrackHelper::getInstance()
{
    static std::once_flag once;
    static CrashTrackHelper *instance = nullptr;
    std::call_once(once, [] { instance = new CrashTrackHelper(); });
    return instance;
}

CrashTrackHelper::CrashTrackHelper(QObject *parent)
    : QObject(parent)
{
    GlobalSignalBase *bus = GlobalSignal::getInstance();
    connect(bus, &GlobalSignalBase::mockExplicitOomCrash, this, &CrashTrackHelper::onMockExplicitOomCrash);
    connect(bus, &GlobalSignalBase::mockImplicitOomCrash, this, &CrashTrackHelper::onMockImplicitOomCrash);
    connect(bus, &GlobalSignalBase::testAsanHeapBufferOverflow, this, &CrashTrackHelper::onTestAsanHeapBufferOverflow);
    connect(bus, &GlobalSignalBase::testAsanStackBufferOverflow, this,
            &CrashTrackHelper::onTestAsanStackBufferOverflow);
    connect(bus, &GlobalSignalBase::testAsanUseAfterFree, this, &CrashTrackHelper::onTestAsanUseAfterFree);
    connect(bus, &GlobalSignalBase::testAsanDoubleFree, this, &CrashTrackHelper::onTestAsanDoubleFree);
    connect(bus, &GlobalSignalBase::testAsanGlobalBufferOverflow, this,
            &CrashTrackHelper::onTestAsanGlobalBufferOverflow);
    connect(bus, &GlobalSignalBase::testAsanUseAfterScope, this, &CrashTrackHelper::onTestAsanUseAfterScope);
}

bool CrashTrackHelper::memoryFaultHooksBuilt()
{
#ifdef QELT_MEMORY_FAULT_HOOKS
    return true;
#else
    return false;
#endif
}

void CrashTrackHelper::enableUploadEvent(bool enable)
{
    DebugLogger() << "CrashTrackHelper::enable() enable = " << enable;
    CrashTrack::setupSentry(enable, false);
}

void CrashTrackHelper::onMockExplicitOomCrash()
{
    DebugLogger() << "CrashTrackHelper::onMockExplicitOomCrash()";
}

void CrashTrackHelper::onMockImplicitOomCrash()
{
    DebugLogger() << "CrashTrackHelper::onMockImplicitOomCrash()";
}

void CrashTrackHelper::onTestAsanHeapBufferOverflow()
{
    runFaultHook(MemoryFault::HeapBufferOverflow, "CrashTrackHelper::onTestAsanHeapBufferOverflow() - 堆缓冲区溢出测试",
                 "[ASAN未启用] 执行越界访问,观察行为差异...");
}

void CrashTrackHelper::onTestAsanStackBufferOverflow()
{
    runFaultHook(MemoryFault::StackBufferOverflow,
                 "CrashTrackHelper::onTestAsanStackBufferOverflow() - 栈缓冲区溢出测试",
                 "[ASAN未启用] 执行栈越界访问,观察行为差异...");
}

void CrashTrackHelper::onTestAsanUseAfterFree()
{
    runFaultHook(MemoryFault::UseAfterFree, "CrashTrackHelper::onTestAsanUseAfterFree() - 释放后使用测试",
                 "[ASAN未启用] 执行释放后访问,观察行为差异...");
}

void CrashTrackHelper::onTestAsanDoubleFree()
{
    runFaultHook(MemoryFault::DoubleFree, "CrashTrackHelper::onTestAsanDoubleFree() - 重复释放测试",
                 "[ASAN未启用] 执行重复释放,观察行为差异...");
}

void CrashTrackHelper::onTestAsanGlobalBufferOverflow()
{
    runFaultHook(MemoryFault::GlobalBufferOverflow,
                 "CrashTrackHelper::onTestAsanGlobalBufferOverflow() - 全局缓冲区溢出测试",
                 "[ASAN未启用] 执行全局数组越界,观察行为差异...");
}

void CrashTrackHelper::onTestAsanUseAfterScope()
{
    runFaultHook(MemoryFault::UseAfterScope, "CrashTrackHelper::onTestAsanUseAfterScope() - 作用域后使用测试",
                 "[ASAN未启用] 执行超出作用域访问,观察行为差异...");
}

} // namespace pc_editor
