#pragma once

#include "ImageQualityFilterAdjust.h"

// The colour: temperature, tint, saturation and vibrance. Titles are translated when the object is made, in the language then in use.
class ColorsFilterAdjust : public ImageQualityFilterAdjust
{
    Q_OBJECT

public:
    ColorsFilterAdjust();
};
