// The "glsl.manager" filter and the effect layer's registration: the pool the filter makes or
// shares, its two events in the surfaceless shared context, and what registration installs.
#include "GlslManager.h"
#include "MltContext.h"
#include "MltFramebufferCache.h"
#include "filter_glsl_manager.h"
#include "mlt_events.h"
#include "mlt_factory.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_lumo_register.h"
#include "mlt_properties.h"
#include "mlt_repository.h"

#include <gtest/gtest.h>

namespace {

mlt_filter newManagerFilter()
{
    return static_cast<mlt_filter>(filter_glsl_manager_init(nullptr, mlt_service_filter_type, "glsl.manager", nullptr));
}

void fire(mlt_filter filter, const char *event)
{
    mlt_events_fire(mlt_filter_properties(filter), event, nullptr);
}

// Each test starts from an engine without a texture pool; the pool the other tests of this
// program rely on is put back afterwards.
class FilterGlslManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mlt_factory_close();
        mlt_factory_init(nullptr);
        ASSERT_EQ(GlslManager::get_instance(), nullptr);
    }
    void TearDown() override
    {
        mlt_filter_close(filter_);
        mlt_factory_close();
        mlt_factory_init(nullptr);
        new GlslManager(); // owned by the global properties
    }

    mlt_filter filter_ = nullptr;
};

} // namespace

TEST_F(FilterGlslManagerTest, NoFilterWithoutTheEngineFactory)
{
    mlt_factory_close();
    EXPECT_EQ(newManagerFilter(), nullptr);
}

TEST_F(FilterGlslManagerTest, MakesThePoolOnceAndLeavesItToTheGlobalProperties)
{
    filter_ = newManagerFilter();
    ASSERT_NE(filter_, nullptr);
    GlslManager *pool = GlslManager::get_instance();
    ASSERT_NE(pool, nullptr);

    // A second filter shares the pool instead of replacing it under the textures it lent.
    mlt_filter second = newManagerFilter();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GlslManager::get_instance(), pool);
    mlt_filter_close(second);
    EXPECT_EQ(GlslManager::get_instance(), pool);
}

TEST_F(FilterGlslManagerTest, InitGlslChecksTheContextThatIsCurrent)
{
    filter_ = newManagerFilter();
    ASSERT_NE(filter_, nullptr);
    GlslManager *pool = GlslManager::get_instance();
    EXPECT_EQ(pool->initialized(), 0);

    ASSERT_TRUE(MltContext::useSharedMltContext());
    fire(filter_, "init glsl");
    MltContext::clearCurrentContext();
    EXPECT_EQ(pool->initialized(), 1);
}

TEST_F(FilterGlslManagerTest, PurgeGlslGivesTheIdleFramebuffersBack)
{
    filter_ = newManagerFilter();
    ASSERT_NE(filter_, nullptr);
    GlslManager *pool = GlslManager::get_instance();
    glsl_texture_s *held = pool->get_texture(16, 16, nullptr, nullptr);
    glsl_texture_s *idle = pool->get_texture(8, 8, nullptr, nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(idle, nullptr);
    GlslManager::release_texture(idle);
    MltFramebufferCache *cache = MltContext::sharedFramebufferCache();
    ASSERT_GT(cache->numberOfUnassignedFramebuffers(), 0u);

    fire(filter_, "purge glsl");
    EXPECT_EQ(cache->numberOfUnassignedFramebuffers(), 0u);
    EXPECT_EQ(held->used, 1); // a texture still held stays with its holder
    GlslManager::release_texture(held);
}

TEST_F(FilterGlslManagerTest, RegistrationBringsTheManagerAndTheImageTransfer)
{
    mlt_frame_set_image_transfer(nullptr);
    mlt_lumo_register(mlt_factory_init(nullptr));

    filter_ = mlt_factory_filter(nullptr, "glsl.manager", nullptr);
    ASSERT_NE(filter_, nullptr);
    EXPECT_NE(GlslManager::get_instance(), nullptr);

    mlt_frame from = mlt_frame_init(nullptr);
    mlt_frame frame = mlt_frame_init(nullptr);
    mlt_properties_set_int(mlt_frame_properties(from), "flag", 3);
    mlt_frame_transfer_image(frame, from);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(frame), "flag"), 3);
    mlt_frame_close(frame);
    mlt_frame_close(from);
}
