/*
 * mlt_register_all.cpp -- engine start-up: the set-up on the caller's thread, then the
 * registration on the start-up queue.
 *
 * The globals here are written by one thread and read by any: they are atomics, and the wait
 * for the registration orders everything the registration wrote before what the waiter does.
 */
#include "mlt_register_all.h"

#include "GLFactory.h"
#include "GLProviderApple.h"
#include "MltContext.h"
#include "MltEnginePaths.h"
#include "base/TaskQueue.h"
#include "base/tarvo_log.h"
#include "decoders/VideoDecoderVT.h"
#include "effects/mlt_lumo_register.h"
#include "internal/TarvoLogForwarder.h"
#include "mlt_core_register.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_log.h"
#include "platform/mlt_platform_register.h"
#include "platform/writers/MltEncoderWarmUp.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <condition_variable>
#include <mutex>

namespace {

constexpr const char *kQueueName = "com.mediaeditor.startup";

std::once_flag g_setUpOnce;
std::once_flag g_scheduleOnce;
std::atomic<mlt_repository> g_repository{nullptr};
std::atomic<mlt_filter> g_glslManager{nullptr};

// The registration's progress, for mlt_register_all_wait. It lives as long as the process, as
// the start-up queue does: the queue's thread may report progress while the process exits and
// static objects are destroyed.
struct Progress
{
    std::mutex mutex;
    std::condition_variable changed;
    bool scheduled = false;
    bool registered = false;
    bool startingUp = false; // from scheduling until the warm-up has ended
    // Read on the host's thread: the environment must not be read where the host may change it.
    std::string warmUpFolder;
};

Progress &progress()
{
    static Progress *const state = new Progress; // never freed
    return *state;
}
// Set on the thread running the registration, so that a wait from inside it refuses at once.
thread_local bool t_registering = false;

// The engine's start-up queue: a serial queue that lives as long as the process.
tarvo::base::TaskQueue &startupQueue()
{
    static tarvo::base::TaskQueue *const queue = [] {
        auto *made = new tarvo::base::TaskQueue(kQueueName); // never freed
        made->Start();
        return made;
    }();
    return *queue;
}

std::string temporaryFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::string() : folder.string();
}

void setUp()
{
    progress().warmUpFolder = temporaryFolder();
    g_repository.store(mlt_factory_init(nullptr));
    MltEnginePaths::current().fill(mlt_global_directory());
    // Made here, on the host's thread, so the GL work of the registration finds it ready; the
    // host's thread is left without a current context as it came.
    if (!MltContext::sharedMltContext()->context())
        mlt_log(nullptr, MLT_LOG_ERROR, "start-up: the shared GL context cannot be made\n");
    MltContext::clearCurrentContext();
}

// The GL manager checks what the GL implementation offers; the check needs a context current.
void initGlsl(mlt_filter manager)
{
    if (!manager)
        return;
    if (!MltContext::sharedMltContext()->useAsCurrentContext())
        mlt_log(nullptr, MLT_LOG_WARNING, "start-up: the shared GL context cannot be made current\n");
    mlt_events_fire(mlt_filter_properties(manager), "init glsl", nullptr);
    MltContext::clearCurrentContext();
}

void createGlslManager()
{
    mlt_filter manager = mlt_factory_filter(nullptr, "glsl.manager", nullptr);
    if (!manager)
        mlt_log(nullptr, MLT_LOG_ERROR, "start-up: the GL manager cannot be made\n");
    g_glslManager.store(manager);
    initGlsl(manager);
}

void installGLProvider()
{
    IGLContextProvider **slot = GLFactory::get_instance();
    if (!*slot)
        *slot = new GLProviderApple(); // never replaced or freed
}

// The hardware video decoder registers its class with the decoder factory after the GL
// provider is installed, since its frames end as pooled textures of that provider.
void registerHardwareDecoderClass()
{
    VideoDecoderVT::RegisterDecoderClass();
}

// The registration and the encoder warm-up run on the start-up queue while the host goes on: a
// process that ends right after start-up waits for them, for a bounded time, before the C library
// and the encoder libraries' threads are torn down under them.
constexpr auto kStartUpExitWait = std::chrono::seconds(30);

void waitForStartUpAtExit()
{
    Progress &state = progress();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.changed.wait_for(lock, kStartUpExitWait, [&state] { return !state.startingUp; }))
        mlt_log(nullptr, MLT_LOG_WARNING, "start-up: the process ends during the engine's start-up\n");
}

void markStartUpFinished()
{
    Progress &state = progress();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.startingUp = false;
    }
    state.changed.notify_all();
}

// A failure of the warm-up costs only its head start.
int warmUpEncoder()
{
    MltEncoderWarmUp::run(progress().warmUpFolder);
    markStartUpFinished();
    return 0;
}

void scheduleWarmUp()
{
    if (!startupQueue().RunAsyncTask(warmUpEncoder, 0))
        markStartUpFinished();
}

void markRegistered()
{
    Progress &state = progress();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.registered = true;
    }
    state.changed.notify_all();
}

int registerBuiltIns()
{
    t_registering = true;
    mlt_repository repository = g_repository.load();
    mlt_core_register(repository);
    mlt_lumo_register(repository);
    mlt_platform_register(repository);
    createGlslManager();
    installGLProvider();
    registerHardwareDecoderClass();
    tarvo_log_set_callback(mlt::internal::forwardTarvoLog);
    t_registering = false;
    markRegistered();
    scheduleWarmUp();
    return 0;
}

void scheduleRegistration()
{
    {
        std::lock_guard<std::mutex> lock(progress().mutex);
        progress().scheduled = true;
        progress().startingUp = true;
    }
    std::atexit(waitForStartUpAtExit);
    if (!startupQueue().RunAsyncTask(registerBuiltIns, 0)) {
        // Waiters must not hang on a registration that never runs: run it here instead.
        mlt_log(nullptr, MLT_LOG_ERROR, "start-up: the start-up queue refused the registration\n");
        registerBuiltIns();
    }
}

} // namespace

extern "C" {

int mlt_register_all(void)
{
    std::call_once(g_setUpOnce, setUp);
    std::call_once(g_scheduleOnce, scheduleRegistration);
    return 1;
}

int mlt_register_all_wait(void)
{
    if (t_registering)
        return -1;
    Progress &state = progress();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.scheduled)
        return -1;
    state.changed.wait(lock, [&state] { return state.registered; });
    return 0;
}

mlt_repository mlt_global_repository(void)
{
    return g_repository.load();
}

mlt_filter mlt_glsl_manager(void)
{
    return g_glslManager.load();
}

} // extern "C"
