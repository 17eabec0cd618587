/*
 * mlt_lumo_register.h -- registration of the effect layer: its services and the frame image
 * transfer hook.
 */
#ifndef MLT_LUMO_REGISTER_H
#define MLT_LUMO_REGISTER_H

#include "mlt_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the engine's frame image transfer hook (lumo_frame_transfer_image, so that frames
 * hand their pooled textures on) and registers every effect-layer service into repository, in
 * table order. Logs "gl factory register" through the base log first. */
extern void mlt_lumo_register(mlt_repository repository);

#ifdef __cplusplus
}
#endif

#endif
