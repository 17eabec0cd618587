#pragma once

#include "ImageQualityFilterAdjust.h"

// The light: exposure, luminance, contrast, highlights, shadows, whites and blacks. Titles are translated when the object is made, in the language then in use.
class BrightnessFilterAdjust : public ImageQualityFilterAdjust
{
    Q_OBJECT

public:
    BrightnessFilterAdjust();
};
