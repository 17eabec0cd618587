#pragma once

#include "FilterAdjust.h"

// The slider groups over a clip's image-quality filter. Binding to a clip and writing values
// through the editing facade come with the clip-adjustment subsystem; until then a group
// shows its rows with no filter model.
class ImageQualityFilterAdjust : public FilterAdjust
{
    Q_OBJECT

public:
    ImageQualityFilterAdjust();
};
