#include "ImageQualityFilterAdjust.h"

ImageQualityFilterAdjust::ImageQualityFilterAdjust()
    : FilterAdjust(nullptr)
{
}
