/*
 * lumo_frame_texture.h -- pooled GL textures held by frames.
 *
 * A frame keeps a counted reference on a texture of the pool as a data property whose
 * destructor releases it, so the texture lives exactly as long as the frame holds it.
 */
#ifndef LUMO_FRAME_TEXTURE_H
#define LUMO_FRAME_TEXTURE_H

#include "glsl_texture.h"
#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Stores texture on the frame under name with a reference of its own (released with the
 * property); a null texture only clears the property. Returns the property store's result,
 * 0 for a null frame.
 */
int lumo_frame_set_texture(mlt_frame frame, glsl_texture_s *texture, const char *name);

/*
 * The engine's image transfer hook (mlt_frame_set_image_transfer): moves the counted
 * "lumo_texture" of from, and the image pointing at it, onto frame so that the texture outlives
 * from; copies from's "flag" in every case. Returns null: the result exists to match the hook.
 */
void *lumo_frame_transfer_image(mlt_frame frame, mlt_frame from);

#ifdef __cplusplus
}
#endif

#endif
