/*
 * lumo_frame_texture.cpp -- pooled GL textures held by frames.
 */
#include "lumo_frame_texture.h"

#include "GlslManager.h"
#include "mlt_frame.h"
#include "mlt_properties.h"

namespace {

constexpr const char *kFrameTexture = "lumo_texture";

void releaseTexture(void *texture)
{
    GlslManager::release_texture(static_cast<glsl_texture_s *>(texture));
}

} // namespace

extern "C" {

int lumo_frame_set_texture(mlt_frame frame, glsl_texture_s *texture, const char *name)
{
    mlt_properties properties = mlt_frame_properties(frame);
    if (!properties)
        return 0;
    if (!texture)
        return mlt_properties_set_data(properties, name, nullptr, 0, nullptr, nullptr);
    // Retained before the old value goes, so storing the texture a frame already holds
    // cannot drop its last reference on the way.
    GlslManager::retain_texture(texture);
    mlt_properties_set_data(properties, name, nullptr, 0, nullptr, nullptr);
    return mlt_properties_set_data(properties, name, texture, 0, releaseTexture, nullptr);
}

void *lumo_frame_transfer_image(mlt_frame frame, mlt_frame from)
{
    mlt_properties target = mlt_frame_properties(frame);
    mlt_properties source = mlt_frame_properties(from);
    if (!target || !source)
        return nullptr;
    auto texture = static_cast<glsl_texture_s *>(mlt_properties_get_data(source, kFrameTexture, nullptr));
    if (texture) {
        lumo_frame_set_texture(frame, texture, kFrameTexture);
        mlt_properties_set_data(target, "image", texture, 0, nullptr, nullptr);
        mlt_properties_set_data(source, kFrameTexture, nullptr, 0, nullptr, nullptr);
        mlt_properties_set_data(source, "image", nullptr, 0, nullptr, nullptr);
    }
    mlt_properties_pass_property(target, source, "flag");
    return nullptr;
}

} // extern "C"
