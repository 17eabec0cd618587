// Frames holding pooled textures: the counted reference under a property, and the move of a
// texture from an inner frame to the outer one, in an engine with a factory and a texture pool.

#include "GlslManager.h"
#include "MltContext.h"
#include "base/tarvo_log.h"
#include "internal/TarvoLogForwarder.h"
#include "lumo_frame_texture.h"
#include "mlt_factory.h"
#include "mlt_frame.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

namespace {

// The engine every test of this program starts in (the filter and provider tests take it down
// and put it back).
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mlt_factory_init(nullptr);
        new GlslManager(); // owned by the global properties
        // As start-up does: the GL foundation's lines reach the engine log.
        tarvo_log_set_callback(mlt::internal::forwardTarvoLog);
    }
    void TearDown() override
    {
        tarvo_log_set_callback(tarvo_log_default_callback);
        mlt_factory_close();
    }
};

const auto *g_environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

class LumoFrameTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GlslManager::get_instance();
        ASSERT_NE(manager, nullptr);
        context.useSharegroup(MltContext::sharedMltContext()->context());
        ASSERT_TRUE(context.useAsCurrentContext());
        texture = manager->get_texture(8, 4, nullptr, nullptr);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->used, 1);
        inner = mlt_frame_init(nullptr);
        outer = mlt_frame_init(nullptr);
    }
    void TearDown() override
    {
        mlt_frame_close(inner);
        mlt_frame_close(outer);
        if (texture) {
            EXPECT_EQ(texture->used, 1); // only the test's own reference is left
            GlslManager::release_texture(texture);
        }
        context.useAsCurrentContext();
        manager->onPurge();
        MltContext::clearCurrentContext();
    }

    static void *dataOf(mlt_frame frame, const char *name)
    {
        return mlt_properties_get_data(mlt_frame_properties(frame), name, nullptr);
    }

    GlslManager *manager = nullptr;
    MltContext context;
    glsl_texture_s *texture = nullptr;
    mlt_frame inner = nullptr;
    mlt_frame outer = nullptr;
};

TEST_F(LumoFrameTextureTest, FrameHoldsOneReferenceUnderTheProperty)
{
    EXPECT_EQ(lumo_frame_set_texture(inner, texture, "lumo_texture"), 0);
    EXPECT_EQ(texture->used, 2);
    EXPECT_EQ(dataOf(inner, "lumo_texture"), texture);
    // Storing the held texture again neither leaks nor drops a reference.
    EXPECT_EQ(lumo_frame_set_texture(inner, texture, "lumo_texture"), 0);
    EXPECT_EQ(texture->used, 2);
    EXPECT_EQ(lumo_frame_set_texture(inner, nullptr, "lumo_texture"), 0);
    EXPECT_EQ(texture->used, 1);
    EXPECT_EQ(dataOf(inner, "lumo_texture"), nullptr);

    lumo_frame_set_texture(inner, texture, "lumo_texture_2");
    EXPECT_EQ(texture->used, 2);
    mlt_frame_close(inner); // the frame's reference goes with it
    inner = nullptr;
    EXPECT_EQ(texture->used, 1);
    EXPECT_EQ(lumo_frame_set_texture(nullptr, texture, "lumo_texture"), 0);
    EXPECT_EQ(texture->used, 1);
}

TEST_F(LumoFrameTextureTest, TransferMovesTheTextureOutwards)
{
    lumo_frame_set_texture(inner, texture, "lumo_texture");
    mlt_frame_set_image(inner, reinterpret_cast<uint8_t *>(texture), 0, nullptr);
    mlt_properties_set_int(mlt_frame_properties(inner), "flag", 5);

    EXPECT_EQ(lumo_frame_transfer_image(outer, inner), nullptr);
    EXPECT_EQ(dataOf(outer, "lumo_texture"), texture);
    EXPECT_EQ(dataOf(outer, "image"), texture);
    EXPECT_EQ(dataOf(inner, "lumo_texture"), nullptr);
    EXPECT_EQ(dataOf(inner, "image"), nullptr);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(outer), "flag"), 5);
    EXPECT_EQ(texture->used, 2);

    // The texture outlives the inner frame.
    mlt_frame_close(inner);
    inner = nullptr;
    EXPECT_EQ(texture->used, 2);
}

TEST_F(LumoFrameTextureTest, TransferWithoutTextureCopiesTheFlagOnly)
{
    static uint8_t pixels[4];
    mlt_frame_set_image(inner, pixels, sizeof pixels, nullptr);
    mlt_properties_set_int(mlt_frame_properties(inner), "flag", 3);
    lumo_frame_transfer_image(outer, inner);
    EXPECT_EQ(dataOf(outer, "image"), nullptr);
    EXPECT_EQ(dataOf(inner, "image"), pixels);
    EXPECT_EQ(mlt_properties_get_int(mlt_frame_properties(outer), "flag"), 3);
}

TEST_F(LumoFrameTextureTest, EngineHookRoutesThroughTheTransfer)
{
    lumo_frame_set_texture(inner, texture, "lumo_texture");
    mlt_frame_set_image_transfer(lumo_frame_transfer_image);
    mlt_frame_transfer_image(outer, inner);
    mlt_frame_set_image_transfer(nullptr);
    EXPECT_EQ(dataOf(outer, "lumo_texture"), texture);
    EXPECT_EQ(dataOf(inner, "lumo_texture"), nullptr);
}

} // namespace
