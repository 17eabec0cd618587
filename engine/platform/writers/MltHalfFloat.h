// Half floats (IEEE 754 binary16), as the GL textures of deep projects hold their samples.
#ifndef MLT_HALF_FLOAT_H
#define MLT_HALF_FLOAT_H

#include <cstdint>

class MltHalfFloat
{
public:
    // The value of a half float; not-a-number reads as 0.
    static float toFloat(uint16_t half);
};

#endif
