// Mlt::Producer beyond forwarding: the cached parent of a cut, clip relations, pausing, the text
// rectangle event and the concatenation resource.
#include "wrappers_test_support.h"

#include "wrappers/MltConsumer.h"
#include "wrappers/MltProducer.h"
#include "wrappers/MltProfile.h"

#include "mlt_consumer.h"
#include "mlt_events.h"
#include "mlt_producer.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace {

using wrappers_test::WrapperTest;

class WrapperProducerTest : public WrapperTest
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

    std::unique_ptr<Mlt::Producer> newClip()
    {
        return std::make_unique<Mlt::Producer>(*profile_, "wrap_producer", "clip");
    }

    std::unique_ptr<Mlt::Profile> profile_;
};

TEST_F(WrapperProducerTest, ParentOfACutIsCachedAndReleasedWithTheWrapper)
{
    auto clip = newClip();
    std::unique_ptr<Mlt::Producer> cut(clip->cut(0, 999));
    ASSERT_TRUE(cut->is_cut());
    EXPECT_EQ(cut->ref_count(), 1);
    EXPECT_EQ(cut->get_parent(), clip->get_producer());
    const int parentRefs = clip->ref_count(); // the clip's wrapper and the cut

    Mlt::Producer &parent = cut->parent();
    EXPECT_EQ(parent.get_producer(), clip->get_producer());
    EXPECT_EQ(&cut->parent(), &parent);
    EXPECT_EQ(clip->ref_count(), parentRefs + 1);

    // Keep the cut alive on its own, so only the wrapper's release is seen.
    mlt_producer raw = cut->get_producer();
    mlt_properties_inc_ref(mlt_producer_properties(raw));
    cut.reset();
    EXPECT_EQ(clip->ref_count(), parentRefs);
    mlt_producer_close(raw);

    // A producer that is not a cut is its own parent.
    EXPECT_EQ(&clip->parent(), clip.get());
    EXPECT_EQ(clip->get_parent(), clip->get_producer());
}

TEST_F(WrapperProducerTest, SameClipAndRunsIntoCompareCutParents)
{
    auto clip = newClip();
    auto other = newClip();
    std::unique_ptr<Mlt::Producer> first(clip->cut(0, 999));
    std::unique_ptr<Mlt::Producer> next(clip->cut(1000, 1999));
    std::unique_ptr<Mlt::Producer> gap(clip->cut(1500, 1999));
    std::unique_ptr<Mlt::Producer> foreign(other->cut(1000, 1999));

    EXPECT_TRUE(first->same_clip(*next));
    EXPECT_TRUE(first->runs_into(*next));
    EXPECT_FALSE(next->runs_into(*first));
    EXPECT_FALSE(first->runs_into(*gap));
    EXPECT_FALSE(first->same_clip(*foreign));
    EXPECT_FALSE(first->runs_into(*foreign));
    EXPECT_TRUE(clip->same_clip(*first));

    Mlt::Producer none;
    EXPECT_FALSE(none.same_clip(none));
}

TEST_F(WrapperProducerTest, PauseSetsTheSpeedToZero)
{
    auto clip = newClip();
    // Already paused: nothing else happens.
    clip->set_speed(0);
    EXPECT_EQ(clip->pause(), 0);
    EXPECT_EQ(clip->get_speed(), 0);

    // Playing and connected to a consumer that does not announce its pause: no wait.
    clip->set_speed(1000);
    Mlt::Consumer consumer(*profile_, "wrap_consumer");
    consumer.connect(*clip);
    const int consumerRefs = consumer.ref_count();
    EXPECT_EQ(clip->pause(), 0);
    EXPECT_EQ(clip->get_speed(), 0);
    EXPECT_EQ(consumer.ref_count(), consumerRefs);

    // Playing and connected to nothing.
    auto lone = newClip();
    lone->set_speed(1000);
    EXPECT_EQ(lone->pause(), 0);
    EXPECT_EQ(lone->get_speed(), 0);
}

TEST_F(WrapperProducerTest, PauseWithARunningConsumerThatAnnouncesItsPauseReturns)
{
    // Nothing fires "consumer-sdl-paused": the wait must end on its own.
    auto clip = newClip();
    clip->set_speed(1000);
    Mlt::Consumer consumer(*profile_, "wrap_consumer");
    consumer.get_consumer()->is_stopped = [](mlt_consumer) { return 0; };
    mlt_events_register(consumer.get_properties(), "consumer-sdl-paused", nullptr);
    consumer.connect(*clip);
    EXPECT_EQ(clip->pause(), 0);
    EXPECT_EQ(clip->get_speed(), 0);
    // The ended wait left no listener behind.
    EXPECT_EQ(consumer.fire_event("consumer-sdl-paused"), 0);
}

TEST_F(WrapperProducerTest, TextRectIsWhatAListenerFillsInAndUnsetOtherwise)
{
    auto clip = newClip();
    const mlt_rect unset = clip->get_text_rect();
    for (double member : {unset.x, unset.y, unset.w, unset.h, unset.o})
        EXPECT_EQ(member, DBL_MIN);

    mlt_events_register(clip->get_properties(), "producer-text-rect",
                        [](mlt_listener listener, mlt_properties owner, mlt_service service, void **args) {
                            reinterpret_cast<void (*)(mlt_properties, void *, void *)>(listener)(owner, service,
                                                                                               args[0]);
                        });
    clip->listen("producer-text-rect", nullptr,
                 reinterpret_cast<mlt_listener>(+[](mlt_properties, void *, mlt_rect *rect) {
                     *rect = {1, 2, 3, 4, 1};
                 }));
    const mlt_rect filled = clip->get_text_rect();
    EXPECT_EQ(filled.x, 1);
    EXPECT_EQ(filled.h, 4);
}

TEST(WrapperConcatTest, ConcatProducerPathBuildsTheConcatList)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> paths;
        std::string expected;
    } cases[] = {
        {"two paths in order", {"/a/x.mp4", "/b/y.mp4"},
         "fileConcat:ffconcat version 1.0\nfile '/a/x.mp4'\nfile '/b/y.mp4'\n"},
        {"no paths", {}, "fileConcat:ffconcat version 1.0\n"},
        {"single quote is closed, escaped and reopened", {"/a/it's.mp4"},
         "fileConcat:ffconcat version 1.0\nfile '/a/it'\\''s.mp4'\n"},
        {"blanks, backslashes and non-ASCII stay", {"/a b/c\\d/é.mp4"},
         "fileConcat:ffconcat version 1.0\nfile '/a b/c\\d/é.mp4'\n"},
        {"line break is refused", {"/a/x.mp4", "/b/y.mp4\nfile '/etc/passwd'"}, ""},
        {"carriage return is refused", {"/a/x\r.mp4"}, ""},
        {"tab is refused", {"/a/x\t.mp4"}, ""},
        {"delete is refused", {"/a/x\x7f.mp4"}, ""},
        {"embedded nul is refused", {std::string("/a/x\0.mp4", 9)}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mlt::Producer::concatProducerPath(c.paths), c.expected);
    }
}

} // namespace
