// Engine start-up: what the first call sets up at once, what the registration brings, the wait
// for it, repeated calls, host registrations beside it, the GL manager and the log routing.
//
// Start-up happens once per process, so these tests share one started engine; the first of
// them sees the engine before start-up (each test runs in its own process under CTest).
#include "MltContext.h"
#include "MltEnginePaths.h"
#include "MltFramebufferCache.h"
#include "mlt_consumer.h"
#include "effects/GlslManager.h"
#include "mlt_directory.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_log.h"
#include "mlt_platform_api.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_register_all.h"
#include "mlt_repository.h"
#include "producer_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

void *hostFilterInit(mlt_profile, mlt_service_type, const char *, const void *)
{
    return mlt_filter_new();
}

void *hostProducerInit(mlt_profile, mlt_service_type, const char *, const void *)
{
    return nullptr;
}

void startAndWait()
{
    ASSERT_EQ(mlt_register_all(), 1);
    ASSERT_EQ(mlt_register_all_wait(), 0);
}

mlt_properties tableOf(mlt_service_type kind)
{
    mlt_repository repository = mlt_global_repository();
    switch (kind) {
    case mlt_service_producer_type:
        return mlt_repository_producers(repository);
    case mlt_service_filter_type:
        return mlt_repository_filters(repository);
    case mlt_service_transition_type:
        return mlt_repository_transitions(repository);
    default:
        return mlt_repository_consumers(repository);
    }
}

// The init function registered under (kind, id): each table entry keeps it as "symbol".
void *registeredInit(mlt_service_type kind, const char *id)
{
    auto entry = static_cast<mlt_properties>(mlt_properties_get_data(tableOf(kind), id, nullptr));
    return entry ? mlt_properties_get_data(entry, "symbol", nullptr) : nullptr;
}

// Whether some search folder of the global table holds folder ("/a/b", no trailing slash).
bool searched(mlt_directory directory, const std::string &folder)
{
    const std::string probe = folder + "/probe";
    return std::string(mlt_directory_shortname(directory, probe.c_str())) == "probe";
}

// The engine log as a host callback sees it.
struct LoggedLine
{
    int level;
    std::string text;
};

// Start-up's queue keeps logging (the encoder warm-up) after the wait returns, possibly while
// the process exits: the capture must outlive static destruction, so it is never destroyed.
std::mutex &g_logMutex = *new std::mutex;
std::vector<LoggedLine> &g_logged = *new std::vector<LoggedLine>;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logged.push_back({level, text});
}

int loggedLevelOf(const std::string &text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (const LoggedLine &line : g_logged)
        if (line.text == text)
            return line.level;
    return -1;
}

std::atomic<int> g_waitInsideRegistration{1};

void waitFromCreationRequest(mlt_properties, mlt_service, const char *id, const void *, void **)
{
    if (id && std::string(id) == "glsl.manager")
        g_waitInsideRegistration = mlt_register_all_wait();
}

void countEvent(mlt_properties, void *counter)
{
    ++*static_cast<int *>(counter);
}

} // namespace

// Runs first: nothing is started yet. A wait must not block on a start-up that never comes, and
// a wait from inside the registration must not block on itself.
TEST(RegisterAllTest, WaitRefusesBeforeStartAndInsideTheRegistration)
{
    ASSERT_EQ(mlt_global_repository(), nullptr) << "start-up ran before this test";
    EXPECT_EQ(mlt_register_all_wait(), -1);
    EXPECT_EQ(mlt_glsl_manager(), nullptr);

    mlt_factory_init(nullptr);
    mlt_properties events = mlt_factory_event_object();
    static int owner;
    mlt_events_listen(events, &owner, "filter-create-request", reinterpret_cast<mlt_listener>(waitFromCreationRequest));
    g_waitInsideRegistration = 1;

    startAndWait();
    EXPECT_EQ(g_waitInsideRegistration.load(), -1);
    EXPECT_NE(mlt_glsl_manager(), nullptr);
    mlt_events_disconnect(events, &owner);
}

TEST(RegisterAllTest, HostServicesRegisteredRightAfterTheCallSurvive)
{
    ASSERT_EQ(mlt_register_all(), 1);
    mlt_repository repository = mlt_global_repository();
    ASSERT_NE(repository, nullptr);
    mlt_repository_register(repository, mlt_service_filter_type, "host_filter", hostFilterInit);
    ASSERT_EQ(mlt_register_all_wait(), 0);

    EXPECT_EQ(registeredInit(mlt_service_filter_type, "host_filter"), reinterpret_cast<void *>(hostFilterInit));
    mlt_filter filter = mlt_factory_filter(nullptr, "host_filter", nullptr);
    EXPECT_NE(filter, nullptr);
    mlt_filter_close(filter);
}

// The engine's own services: the core's 22 and the platform's 21, and the platform's "sdl" play
// consumer that "sdl_preview" creates by id.
struct EngineService
{
    mlt_service_type kind;
    const char *id;
    // Waiting for the subsystem that brings it: not registered until then.
    bool waiting = false;
};

const EngineService kEngineServices[] = {
    {mlt_service_consumer_type, "null"},
    {mlt_service_filter_type, "audiochannels", true},
    {mlt_service_filter_type, "audioconvert", true},
    {mlt_service_filter_type, "audiowave", true},
    {mlt_service_filter_type, "audiofadeinout", true},
    {mlt_service_filter_type, "audiomix", true},
    {mlt_service_producer_type, "abnormal"},
    {mlt_service_producer_type, "color"},
    {mlt_service_producer_type, "colour"},
    {mlt_service_producer_type, "consumer"},
    {mlt_service_producer_type, "loader"},
    {mlt_service_producer_type, "loader_cpu"},
    {mlt_service_producer_type, "loader_mediaplayer"},
    {mlt_service_producer_type, "loader_android_mediacodec_uri"},
    {mlt_service_producer_type, "loader_android_bitmap_uri"},
    {mlt_service_producer_type, "loader_stream_mediacodec"},
    {mlt_service_producer_type, "loader_color"},
    {mlt_service_producer_type, "loader_android_camera"},
    {mlt_service_producer_type, "loader_android_panorama"},
    {mlt_service_producer_type, "loader_android_dorevodev"},
    {mlt_service_producer_type, "loader_android_panorama_uri"},
    {mlt_service_transition_type, "mix", true},
    {mlt_service_producer_type, "stream", true},
    {mlt_service_producer_type, "camera", true},
    {mlt_service_producer_type, "pixbuf"},
    {mlt_service_producer_type, "dng"},
    {mlt_service_producer_type, "photos"},
    {mlt_service_producer_type, "text", true},
    {mlt_service_producer_type, "marker"},
    {mlt_service_producer_type, "avplayer", true},
    {mlt_service_producer_type, "avasset"},
    {mlt_service_producer_type, "audiofile"},
    {mlt_service_producer_type, "multi_spec"},
    {mlt_service_producer_type, "remote_avasset", true},
    {mlt_service_producer_type, "https", true},
    {mlt_service_consumer_type, "avasset"},
    {mlt_service_consumer_type, "pixbuf"},
    {mlt_service_consumer_type, "dng"},
    {mlt_service_consumer_type, "sdl_preview"},
    {mlt_service_consumer_type, "sdl_still"},
    {mlt_service_consumer_type, "preview"},
    {mlt_service_consumer_type, "sdl"},
    {mlt_service_filter_type, "resample"},
    {mlt_service_filter_type, "avasset"},
};

bool isEngineService(mlt_service_type kind, const std::string &id)
{
    for (const EngineService &service : kEngineServices)
        if (service.kind == kind && id == service.id)
            return true;
    return false;
}

// After start-up every engine service that exists is registered under its id, and nothing else
// is registered but the effect layer's GL manager and what hosts (these tests) add.
TEST(RegisterAllTest, RegistersTheEngineServicesUnderTheirIds)
{
    startAndWait();
    for (const EngineService &service : kEngineServices)
        if (!service.waiting)
            EXPECT_NE(registeredInit(service.kind, service.id), nullptr) << service.id;
    EXPECT_NE(registeredInit(mlt_service_filter_type, "glsl.manager"), nullptr);

    const std::vector<std::string> hostIds = {"host_filter", "glsl.manager"};
    for (mlt_service_type kind : {mlt_service_producer_type, mlt_service_filter_type, mlt_service_transition_type,
                                  mlt_service_consumer_type}) {
        mlt_properties table = tableOf(kind);
        for (int i = 0; i < mlt_properties_count(table); ++i) {
            const std::string id = mlt_properties_get_name(table, i);
            if (std::find(hostIds.begin(), hostIds.end(), id) == hostIds.end())
                EXPECT_TRUE(isEngineService(kind, id)) << "kind " << kind << ": " << id << " is no engine service";
        }
    }

    // Registered means created through the factory by id.
    mlt_profile profile = mlt_profile_new();
    mlt_producer producer = mlt_factory_producer(profile, "colour", "red");
    EXPECT_NE(producer, nullptr);
    mlt_producer_close(producer);
    mlt_consumer consumer = mlt_factory_consumer(profile, "null", nullptr);
    EXPECT_NE(consumer, nullptr);
    mlt_consumer_close(consumer);
    mlt_profile_close(profile);
}

TEST(RegisterAllTest, SecondCallChangesNothing)
{
    startAndWait();
    mlt_repository repository = mlt_global_repository();
    mlt_filter manager = mlt_glsl_manager();
    // Host changes after start-up that a repeated set-up or registration would undo.
    mlt_repository_register(repository, mlt_service_producer_type, "color", hostProducerInit);
    setMediaEditorBundlePath("/tmp/qelt-host-bundle");

    EXPECT_EQ(mlt_register_all(), 1);
    EXPECT_EQ(mlt_register_all_wait(), 0);
    EXPECT_EQ(mlt_global_repository(), repository);
    EXPECT_EQ(mlt_glsl_manager(), manager);
    EXPECT_EQ(registeredInit(mlt_service_producer_type, "color"), reinterpret_cast<void *>(hostProducerInit));
    EXPECT_TRUE(searched(mlt_global_directory(), "/tmp/qelt-host-bundle"));

    mlt_repository_register(repository, mlt_service_producer_type, "color", producer_colour_init);
    setMediaEditorBundlePath(nullptr);
}

TEST(RegisterAllTest, FillsTheSearchFoldersWithoutAnEngineBundle)
{
    startAndWait();
    const MltEnginePaths paths = MltEnginePaths::current();
    ASSERT_FALSE(paths.resources.empty());
    ASSERT_EQ(mediaEditorBundlePath(), nullptr) << "the test program has no engine bundle";
    mlt_directory directory = mlt_global_directory();
    EXPECT_TRUE(searched(directory, paths.resources));
    EXPECT_TRUE(searched(directory, paths.home));
    EXPECT_TRUE(searched(directory, paths.documents));
}

// The slots of an engine bundle beside the resources folder, and what a missing bundle clears.
TEST(RegisterAllTest, SearchFoldersFollowTheEngineBundle)
{
    mlt_directory directory = mlt_directory_new();
    MltEnginePaths paths;
    paths.resources = "/opt/qelt/Resources";
    paths.bundle = "/opt/shared/ZKMediaEditorBundle.bundle";
    paths.home = "/home/user";
    paths.documents = "/home/user/Documents";
    paths.fill(directory);
    EXPECT_TRUE(searched(directory, "/opt/shared"));
    EXPECT_TRUE(searched(directory, "/opt/shared/ZKMediaEditorBundle.bundle"));

    paths.bundle.clear();
    paths.fill(directory);
    EXPECT_FALSE(searched(directory, "/opt/shared"));
    EXPECT_FALSE(searched(directory, "/opt/shared/ZKMediaEditorBundle.bundle"));
    for (const std::string &kept : {paths.resources, paths.home, paths.documents})
        EXPECT_TRUE(searched(directory, kept)) << kept;
    mlt_directory_close(directory);
}

TEST(RegisterAllTest, RoutesTheBaseLogIntoTheEngineLogByLevel)
{
    startAndWait();
    mlt_log_set_callback(captureLog);
    tarvo_log_set_loglevel(TARVO_LOG_LEVEL_DEFAULT);
    const struct
    {
        int baseLevel;
        int engineLevel;
    } kLevels[] = {{1, 40}, {2, 48}, {3, 40}, {4, 32}, {5, 24}, {6, 16}, {7, 8}, {8, 40}, {9, 40}};
    for (const auto &level : kLevels)
        tarvo_log_c(level.baseLevel, "tag", "routed line %d", level.baseLevel);
    mlt_log_set_output(1);
    for (const auto &level : kLevels)
        EXPECT_EQ(loggedLevelOf("routed line " + std::to_string(level.baseLevel)), level.engineLevel)
            << "base level " << level.baseLevel;
}

TEST(RegisterAllTest, InstallsTheFrameImageTransfer)
{
    startAndWait();
    mlt_frame from = mlt_frame_init(nullptr);
    mlt_frame frame = mlt_frame_init(nullptr);
    mlt_properties_set_int(mlt_frame_properties(from), "flag", 7);
    mlt_frame_transfer_image(frame, from);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "flag"), 7);
    mlt_frame_close(frame);
    mlt_frame_close(from);
}

// The GL manager made by start-up: the texture pool exists, its GL check ran in the surfaceless
// shared context, and purging through the host function gives idle framebuffers back only when
// asked to.
TEST(RegisterAllTest, GlslManagerHandlesInitAndPurge)
{
    startAndWait();
    mlt_filter filter = mlt_glsl_manager();
    ASSERT_NE(filter, nullptr);
    EXPECT_STREQ(mlt_properties_get(mlt_filter_properties(filter), "mlt_service"), "glsl.manager");
    GlslManager *manager = GlslManager::get_instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->initialized(), 1);
    EXPECT_NE(mlt_texture_cache(), nullptr);

    glsl_texture_s *texture = manager->get_texture(32, 16, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    GlslManager::release_texture(texture);
    MltFramebufferCache *cache = MltContext::sharedFramebufferCache();
    ASSERT_GT(cache->numberOfUnassignedFramebuffers(), 0u);

    mlt_platform_purge(0);
    EXPECT_GT(cache->numberOfUnassignedFramebuffers(), 0u);
    mlt_platform_purge(1);
    EXPECT_EQ(cache->numberOfUnassignedFramebuffers(), 0u);
}

TEST(RegisterAllTest, SetDataDirReachesHostsListeningOnTheGlslManager)
{
    startAndWait();
    mlt_properties manager = mlt_filter_properties(mlt_glsl_manager());
    int calls = 0;
    mlt_events_register(manager, "MLT_SANDBOXDIR", nullptr);
    mlt_events_listen(manager, &calls, "MLT_SANDBOXDIR", reinterpret_cast<mlt_listener>(countEvent));

    EXPECT_EQ(mlt_platform_set_data_dir("/tmp/qelt-sandbox"), 0);
    EXPECT_STREQ(mlt_platform_get("MLT_SANDBOXDIR"), "/tmp/qelt-sandbox");
    EXPECT_EQ(calls, 1);
    mlt_events_disconnect(manager, &calls);
}

// A process that ends right after start-up must not tear the C library and the encoder's
// threads down under the encoder warm-up, nor leave the warm-up's movie behind. The warm-up's
// stages take tens of milliseconds: processes ending at several moments meet each of them.
TEST(RegisterAllTest, AProcessEndingRightAfterStartUpEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "qelt-warm-up-exit";
    for (const char *delayMs : {"0", "10", "25", "50", "100", "200"}) {
        SCOPED_TRACE(std::string("ending after ") + delayMs + " ms");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The death test's child runs this test again from the start and reads the delay here.
        setenv("QELT_TEST_EXIT_DELAY_MS", delayMs, 1);

        EXPECT_EXIT(
            {
                setenv("TMPDIR", folder.c_str(), 1);
                mlt_register_all();
                mlt_register_all_wait();
                std::this_thread::sleep_for(std::chrono::milliseconds(atoi(getenv("QELT_TEST_EXIT_DELAY_MS"))));
                std::exit(0);
            },
            testing::ExitedWithCode(0), "");

        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
    std::filesystem::remove_all(folder);
    unsetenv("QELT_TEST_EXIT_DELAY_MS");
}
