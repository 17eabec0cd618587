#pragma once

#include "ImageQualityFilterAdjust.h"

// The effect: sharpness and vignette. Titles are translated when the object is made, in the language then in use.
class EffectFilterAdjust : public ImageQualityFilterAdjust
{
    Q_OBJECT

public:
    EffectFilterAdjust();
};
