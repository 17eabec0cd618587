// Creating services through the factory: the repository lookup, the creation events and their
// override, the common properties, clean-up registration and module scanning at start-up.
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_log.h"
#include "mlt_profile.h"
#include "mlt_properties.h"
#include "mlt_repository.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const kSavedVariables[] = {"MLT_REPOSITORY", "MLT_PRODUCER", "MLT_CONSUMER"};

std::vector<std::string> g_logLines;

void captureLog(void *, int level, const char *format, va_list arguments)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, arguments);
    g_logLines.push_back(std::to_string(level) + " " + buffer);
}

struct InitCall
{
    mlt_profile profile;
    mlt_service_type kind;
    std::string id;
    const void *input;
};

std::vector<InitCall> g_initCalls;

void *makeBag(mlt_profile profile, mlt_service_type kind, const char *id, const void *input)
{
    g_initCalls.push_back({profile, kind, id ? id : "(null)", input});
    return mlt_properties_new();
}

// An init that names its service itself, as the loader does for the producer it picks.
void *makeHiddenService(mlt_profile, mlt_service_type, const char *, const void *)
{
    mlt_properties service = mlt_properties_new();
    mlt_properties_set(service, "mlt_service", "chosen");
    mlt_properties_set_int(service, "_mlt_service_hidden", 1);
    return service;
}

void *failToCreate(mlt_profile, mlt_service_type, const char *, const void *)
{
    return nullptr;
}

struct EventRecord
{
    std::string name;
    std::string id;
    const void *input;
    void *object;
};

// What the listeners of one test saw; a request listener stores `supply` in the result slot.
struct Observer
{
    std::vector<EventRecord> events;
    void *supply = nullptr;
    bool slotMissing = false;
};

void onRequest(mlt_properties, Observer *observer, const char *id, const void *input, void **result)
{
    if (!result) {
        observer->slotMissing = true;
        return;
    }
    observer->events.push_back({"request", id ? id : "(null)", input, *result});
    if (observer->supply)
        *result = observer->supply;
}

void onDone(mlt_properties, Observer *observer, const char *id, const void *input, void *created)
{
    observer->events.push_back({"done", id ? id : "(null)", input, created});
}

template <typename Function>
mlt_listener asListener(Function function)
{
    return reinterpret_cast<mlt_listener>(function);
}

struct Kind
{
    const char *name;
    mlt_service_type number;
    void *(*create)(mlt_profile, const char *, const void *);
};

void *createProducer(mlt_profile p, const char *id, const void *in) { return mlt_factory_producer(p, id, in); }
void *createFilter(mlt_profile p, const char *id, const void *in) { return mlt_factory_filter(p, id, in); }
void *createTransition(mlt_profile p, const char *id, const void *in) { return mlt_factory_transition(p, id, in); }
void *createConsumer(mlt_profile p, const char *id, const void *in) { return mlt_factory_consumer(p, id, in); }

const Kind kKinds[] = {
    {"producer", mlt_service_producer_type, createProducer},
    {"filter", mlt_service_filter_type, createFilter},
    {"transition", mlt_service_transition_type, createTransition},
    {"consumer", mlt_service_consumer_type, createConsumer},
};

std::string text(mlt_properties bag, const char *name)
{
    const char *value = mlt_properties_get(bag, name);
    return value ? value : "(unset)";
}

class FactoryTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char *name : kSavedVariables) {
            const char *value = getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        mlt_factory_close();
        g_logLines.clear();
        g_initCalls.clear();
        mlt_log_set_callback(captureLog);
        repository_ = mlt_factory_init(nullptr);
        ASSERT_NE(repository_, nullptr);
    }

    void TearDown() override
    {
        for (mlt_properties object : created_)
            mlt_properties_close(object);
        mlt_factory_close();
        mlt_log_set_output(1);
        for (const auto &[name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

    void Listen(const char *kind, Observer &observer)
    {
        mlt_properties events = mlt_factory_event_object();
        mlt_events_listen(events, &observer, (std::string(kind) + "-create-request").c_str(), asListener(onRequest));
        mlt_events_listen(events, &observer, (std::string(kind) + "-create-done").c_str(), asListener(onDone));
    }

    // Keeps a created object until the test ends.
    mlt_properties Keep(void *object)
    {
        auto bag = static_cast<mlt_properties>(object);
        if (bag)
            created_.push_back(bag);
        return bag;
    }

    mlt_repository repository_ = nullptr;

  private:
    std::map<std::string, std::optional<std::string>> saved_;
    std::vector<mlt_properties> created_;
};

TEST_F(FactoryTest, EachKindIsCreatedByItsInitAndAnnounced)
{
    const char input[] = "clip.mp4";
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        g_initCalls.clear();
        mlt_repository_register(repository_, kind.number, "thing", makeBag);
        Observer observer;
        Listen(kind.name, observer);

        mlt_properties object = Keep(kind.create(nullptr, "thing", input));
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(g_initCalls.size(), 1u);
        EXPECT_EQ(g_initCalls[0].kind, kind.number);
        EXPECT_EQ(g_initCalls[0].id, "thing");
        EXPECT_EQ(g_initCalls[0].input, input);
        EXPECT_EQ(text(object, "mlt_type"), kind.name);
        EXPECT_EQ(text(object, "mlt_service"), "thing");
        EXPECT_GT(mlt_properties_get_int(object, "_unique_id"), 0);

        ASSERT_EQ(observer.events.size(), 2u);
        EXPECT_EQ(observer.events[0].name, "request");
        EXPECT_EQ(observer.events[0].object, nullptr) << "the result slot starts empty";
        EXPECT_EQ(observer.events[1].name, "done");
        EXPECT_EQ(observer.events[1].id, "thing");
        EXPECT_EQ(observer.events[1].input, input);
        EXPECT_EQ(observer.events[1].object, object);
        mlt_events_disconnect(mlt_factory_event_object(), &observer);
    }
}

TEST_F(FactoryTest, NullIdsTakeTheEnvironmentDefaults)
{
    const struct
    {
        Kind kind;
        const char *registered; // the id the factory must ask for, or null for none
    } cases[] = {
        {kKinds[0], "loader"},
        {kKinds[1], nullptr},
        {kKinds[2], nullptr},
        {kKinds[3], "sdl"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.name);
        g_initCalls.clear();
        if (c.registered)
            mlt_repository_register(repository_, c.kind.number, c.registered, makeBag);
        mlt_properties object = Keep(c.kind.create(nullptr, nullptr, "clip.mp4"));
        if (!c.registered) {
            EXPECT_EQ(object, nullptr);
            EXPECT_TRUE(g_initCalls.empty());
            continue;
        }
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(g_initCalls.size(), 1u);
        EXPECT_EQ(g_initCalls[0].id, c.registered);
        EXPECT_STREQ(static_cast<const char *>(g_initCalls[0].input), "clip.mp4");
        EXPECT_EQ(text(object, "mlt_service"), c.registered);
    }
}

TEST_F(FactoryTest, RequestListenerSuppliesTheService)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        g_initCalls.clear();
        mlt_repository_register(repository_, kind.number, "thing", makeBag);
        Observer observer;
        observer.supply = Keep(mlt_properties_new());
        Listen(kind.name, observer);

        void *object = kind.create(nullptr, "thing", "input");
        EXPECT_EQ(object, observer.supply);
        EXPECT_TRUE(g_initCalls.empty()) << "the repository is not asked";
        ASSERT_EQ(observer.events.size(), 1u) << "no done event for a supplied service";
        mlt_properties bag = observer.supply ? static_cast<mlt_properties>(observer.supply) : nullptr;
        if (kind.number == mlt_service_producer_type) {
            EXPECT_EQ(text(bag, "mlt_type"), "(unset)") << "a supplied producer is returned untouched";
            EXPECT_EQ(text(bag, "mlt_service"), "(unset)");
            EXPECT_EQ(text(bag, "_unique_id"), "(unset)");
        } else {
            EXPECT_EQ(text(bag, "mlt_type"), kind.name);
            EXPECT_EQ(text(bag, "mlt_service"), "thing");
            EXPECT_GT(mlt_properties_get_int(bag, "_unique_id"), 0);
        }
        mlt_events_disconnect(mlt_factory_event_object(), &observer);
    }
}

TEST_F(FactoryTest, ListenersGetTheResultSlotWhenIdOrInputIsNull)
{
    Observer observer;
    observer.supply = Keep(mlt_properties_new());
    Listen("filter", observer);
    EXPECT_EQ(mlt_factory_filter(nullptr, "thing", nullptr), observer.supply);
    EXPECT_EQ(mlt_factory_filter(nullptr, nullptr, nullptr), observer.supply);
    EXPECT_FALSE(observer.slotMissing);
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_EQ(observer.events[1].id, "(null)");
}

TEST_F(FactoryTest, NothingCreatedGivesNullAfterTheDoneEvent)
{
    mlt_repository_register(repository_, mlt_service_filter_type, "broken", failToCreate);
    for (const char *id : {"broken", "unknown"}) {
        SCOPED_TRACE(id);
        Observer observer;
        Listen("filter", observer);
        EXPECT_EQ(mlt_factory_filter(nullptr, id, "x"), nullptr);
        ASSERT_EQ(observer.events.size(), 2u);
        EXPECT_EQ(observer.events[1].name, "done");
        EXPECT_EQ(observer.events[1].object, nullptr);
        mlt_events_disconnect(mlt_factory_event_object(), &observer);
    }
}

TEST_F(FactoryTest, HiddenServiceKeepsItsOwnName)
{
    mlt_repository_register(repository_, mlt_service_producer_type, "loader", makeHiddenService);
    mlt_properties producer = Keep(mlt_factory_producer(nullptr, "loader", "clip.mp4"));
    ASSERT_NE(producer, nullptr);
    EXPECT_EQ(text(producer, "mlt_service"), "chosen");
    EXPECT_EQ(text(producer, "mlt_type"), "producer");
}

TEST_F(FactoryTest, EveryServiceHoldsItsProfile)
{
    mlt_repository_register(repository_, mlt_service_filter_type, "thing", makeBag);
    mlt_profile profile = mlt_profile_new();
    ASSERT_NE(profile, nullptr);
    mlt_properties profileBag = mlt_profile_properties(profile);
    const int before = mlt_properties_ref_count(profileBag);

    auto first = reinterpret_cast<mlt_properties>(mlt_factory_filter(profile, "thing", nullptr));
    auto second = reinterpret_cast<mlt_properties>(mlt_factory_filter(profile, "thing", nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_initCalls.back().profile, profile);
    EXPECT_EQ(mlt_properties_get_data(first, "_profile", nullptr), profile);
    EXPECT_EQ(mlt_properties_ref_count(profileBag), before + 2);

    // Giving an object the profile it already holds must not release it.
    set_common_properties(first, profile, "filter", "thing");
    EXPECT_EQ(mlt_properties_ref_count(profileBag), before + 2);

    mlt_properties_close(first);
    mlt_properties_close(second);
    EXPECT_EQ(mlt_properties_ref_count(profileBag), before);
    mlt_profile_close(profile);
}

TEST_F(FactoryTest, UniqueIdsFollowEachOther)
{
    mlt_properties first = Keep(mlt_properties_new());
    mlt_properties second = Keep(mlt_properties_new());
    set_common_properties(first, nullptr, "producer", "tractor");
    set_common_properties(second, nullptr, "producer", "tractor");
    EXPECT_EQ(mlt_properties_get_int(second, "_unique_id"), mlt_properties_get_int(first, "_unique_id") + 1);
    EXPECT_EQ(text(first, "mlt_service"), "tractor");
}

TEST_F(FactoryTest, UniqueIdsStayUniqueAcrossThreads)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::vector<mlt_properties> bags(kThreads * kPerThread);
    for (mlt_properties &bag : bags)
        bag = Keep(mlt_properties_new());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&bags, t] {
            for (int i = 0; i < kPerThread; ++i)
                set_common_properties(bags[t * kPerThread + i], nullptr, "filter", "thing");
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    std::set<int> ids;
    for (mlt_properties bag : bags)
        ids.insert(mlt_properties_get_int(bag, "_unique_id"));
    EXPECT_EQ(ids.size(), bags.size());
}

std::vector<std::string> g_destroyed;

void destroyNamed(void *name)
{
    g_destroyed.push_back(static_cast<const char *>(name));
}

TEST_F(FactoryTest, CleanUpObjectsLiveUntilTheFactoryCloses)
{
    g_destroyed.clear();
    static const char first[] = "first";
    static const char second[] = "second";
    mlt_factory_register_for_clean_up(const_cast<char *>(first), destroyNamed);
    mlt_factory_register_for_clean_up(const_cast<char *>(second), destroyNamed);
    EXPECT_TRUE(g_destroyed.empty()) << "a second registration must not replace the first";

    mlt_factory_close();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(mlt_factory_event_object(), nullptr);
    EXPECT_EQ(mlt_global_directory(), nullptr);

    mlt_factory_register_for_clean_up(const_cast<char *>(first), destroyNamed); // ignored
    EXPECT_EQ(g_destroyed.size(), 2u);
}

TEST_F(FactoryTest, RepeatedInitialisationKeepsTheState)
{
    mlt_properties events = mlt_factory_event_object();
    mlt_directory directory = mlt_global_directory();
    ASSERT_NE(events, nullptr);
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(mlt_factory_init("/elsewhere"), repository_);
    EXPECT_EQ(mlt_factory_event_object(), events);
    EXPECT_EQ(mlt_global_directory(), directory);
}

bool logged(const std::string &fragment)
{
    for (const std::string &line : g_logLines) {
        if (line.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(FactoryTest, ModuleFoldersAreScannedOnlyWhenConfigured)
{
    EXPECT_FALSE(logged("lib directory")) << "no folder was configured, nothing may be scanned";
    EXPECT_FALSE(logged("dlopening"));

    const struct
    {
        const char *argument;
        const char *variable;
    } configured[] = {{"/nonexistent/qelt-modules", nullptr}, {nullptr, "/nonexistent/qelt-modules"}};
    for (const auto &c : configured) {
        mlt_factory_close();
        g_logLines.clear();
        c.variable ? setenv("MLT_REPOSITORY", c.variable, 1) : unsetenv("MLT_REPOSITORY");
        EXPECT_NE(mlt_factory_init(c.argument), nullptr);
        EXPECT_TRUE(logged("16 lib directory \"/nonexistent/qelt-modules\" is empty!!!"));
    }
}

} // namespace
