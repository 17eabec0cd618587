// Input texture layouts and output formats of the colour-space renderer.
#ifndef ENGINE_DECODE_COLOR_COL_TEX_FORMAT_H
#define ENGINE_DECODE_COLOR_COL_TEX_FORMAT_H

enum ColTexFormat
{
    COL_TEX_OES = 0,       // external image
    COL_TEX_YUV_OES = 1,   // external YCbCr image read as YCbCr
    COL_TEX_2D = 2,        // one RGBA 2D texture
    COL_TEX_YUV420P = 3,   // Y, U, V single-channel textures; chroma at half width and height
    COL_TEX_NV12 = 4       // Y texture plus an interleaved two-channel UV texture at half size
};

enum ColOutputFormat
{
    COL_OUT_RGBA = 0,
    COL_OUT_YUV = 1,            // YCbCr through a YCbCr render target
    COL_OUT_YUVA444 = 2,        // Y, Cb, Cr in red, green, blue; alpha 1
    COL_OUT_YUVA444_10BIT = 3   // the same divided by 64, for a 16-bit read-back of 10-bit codes
};

#endif
