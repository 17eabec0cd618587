// How the wrappers turn the id text and argument of their callers into the id and argument the
// factory is asked for.
#include "wrappers_test_support.h"

#include "wrappers/MltConsumer.h"
#include "wrappers/MltFilter.h"
#include "wrappers/MltProducer.h"
#include "wrappers/MltProfile.h"
#include "wrappers/MltServiceId.h"
#include "wrappers/MltTransition.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using wrappers_test::WrapperTest;
using Text = std::optional<std::string>;

Text textOf(const char *text)
{
    return text ? Text(text) : std::nullopt;
}

TEST(WrapperServiceIdTest, SplitsAtTheFirstColonOnlyWithoutArgument)
{
    struct Case
    {
        const char *id;
        const char *argument;
        Text expected_id;
        Text expected_argument;
    } cases[] = {
        {"lumo.blur:0.5", nullptr, "lumo.blur", "0.5"},
        {"lumo.blur:0.5", "0.7", "lumo.blur:0.5", "0.7"},
        {"a:b:c", nullptr, "a", "b:c"},
        {"plain", nullptr, "plain", std::nullopt},
        {"plain:", nullptr, "plain", ""},
        {":x", nullptr, "", "x"},
        {"", nullptr, "", std::nullopt},
        {nullptr, "arg", std::nullopt, "arg"},
        {nullptr, nullptr, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id ? c.id : "(null)") + " / " + (c.argument ? c.argument : "(null)"));
        const Mlt::internal::ServiceId split(c.id, c.argument);
        EXPECT_EQ(textOf(split.id()), c.expected_id);
        EXPECT_EQ(textOf(split.argument()), c.expected_argument);
    }
}

class WrapperCreationTest : public WrapperTest
{
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        profile_ = std::make_unique<Mlt::Profile>();
    }

    void TearDown() override
    {
        profile_.reset();
        WrapperTest::TearDown();
    }

    std::unique_ptr<Mlt::Profile> profile_;
};

TEST_F(WrapperCreationTest, WrappersAskTheFactoryForTheSplitIdAndArgument)
{
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<Mlt::Service>(Mlt::Profile &)> create;
        Text id;
        Text argument;
        bool valid;
    } cases[] = {
        {"filter id:argument",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Filter>(p, "lumo.blur:0.5"); }, "lumo.blur", "0.5", true},
        {"filter id:argument with an argument",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Filter>(p, "lumo.blur:0.5", "0.7"); }, "lumo.blur:0.5",
         "0.7", false},
        {"filter plain id", [](Mlt::Profile &p) { return std::make_unique<Mlt::Filter>(p, "wrap_filter"); },
         "wrap_filter", std::nullopt, true},
        {"transition id:argument",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Transition>(p, "wrap_transition:left:right"); },
         "wrap_transition", "left:right", true},
        {"consumer id:argument",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Consumer>(p, "wrap_consumer:out.mp4"); },
         "wrap_consumer", "out.mp4", true},
        {"consumer null id with argument",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Consumer>(p, nullptr, "out.mp4"); }, "wrap_consumer",
         "out.mp4", true},
        {"consumer default", [](Mlt::Profile &p) { return std::make_unique<Mlt::Consumer>(p); }, "wrap_consumer",
         std::nullopt, true},
        {"producer id and resource",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Producer>(p, "wrap_producer", "clip.mp4"); },
         "wrap_producer", "clip.mp4", true},
        {"producer id text is not split",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Producer>(p, "wrap_producer:x", "clip.mp4"); },
         "wrap_producer:x", "clip.mp4", false},
        {"producer null id and resource",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Producer>(p, nullptr, "clip.mp4"); }, "wrap_producer",
         "clip.mp4", true},
        {"producer id alone is the default's resource",
         [](Mlt::Profile &p) { return std::make_unique<Mlt::Producer>(p, "clip.mp4"); }, "wrap_producer", "clip.mp4",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = requestCount();
        auto wrapper = c.create(*profile_);
        ASSERT_EQ(requestCount(), before + 1);
        EXPECT_EQ(lastRequest().id, c.id);
        EXPECT_EQ(lastRequest().argument, c.argument);
        EXPECT_EQ(wrapper->is_valid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(wrapper->ref_count(), 1);
            EXPECT_EQ(textOf(wrapper->get("test.argument")), c.argument);
        }
    }
}

TEST_F(WrapperCreationTest, FilterAndTransitionWithoutIdAskForNothing)
{
    const int before = requestCount();
    EXPECT_FALSE(Mlt::Filter(*profile_, nullptr).is_valid());
    EXPECT_FALSE(Mlt::Transition(*profile_, nullptr, "x").is_valid());
    EXPECT_EQ(requestCount(), before);
}

TEST_F(WrapperCreationTest, DefaultConsumerWithoutProfile)
{
    Mlt::Consumer consumer;
    EXPECT_TRUE(consumer.is_valid());
    EXPECT_EQ(lastRequest().id, Text("wrap_consumer"));
}

} // namespace
