/*
 * glsl_texture.h -- the records of the engine's GL texture pool, as hosts, plug-ins and effects
 * see them. Plain C: they are read from C code and their layout is relied on.
 */
#ifndef GLSL_TEXTURE_H
#define GLSL_TEXTURE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * One pooled GL texture. Its storage is a member of the framebuffer that backs it, so the address
 * stays valid while the texture is referenced.
 */
typedef struct glsl_texture_s
{
    unsigned int texture;           /* GL name of the 2D texture effects sample from and draw into */
    int internal_format;            /* GL internal format of that texture */
    int width;                      /* pixels */
    int height;
    int used;                       /* reference count kept by the pool */
    char dirty;                     /* contents undefined: the first draw must clear it */
    char permanent;                 /* wraps a buffer the pool does not own; never cached */
    void *typeRef;                  /* the owning MltFramebuffer */
    unsigned int texture_rectangle; /* 0: the CPU pixel buffer of the framebuffer stands in for it */
} glsl_texture_s;

/* Seven GL enumerations describing a texture; the pool's defaults are given by the manager. */
typedef struct texture_option_s
{
    uint32_t minFilter;
    uint32_t magFilter;
    uint32_t wrapS;
    uint32_t wrapT;
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
} texture_option_s;

/*
 * One pooled GL framebuffer object. Framebuffer names are not shared between GL contexts, so a
 * record is only lent to, and deleted from, the context that made it.
 */
typedef struct glsl_fbo_s
{
    int used;          /* 1 while lent out */
    int width;
    int height;
    unsigned int fbo;  /* GL name */
    void *context;     /* the GL context current when the name was made */
} glsl_fbo_s;

#ifdef __cplusplus
}
#endif

#endif
