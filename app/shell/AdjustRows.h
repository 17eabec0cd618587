#pragma once

#include <span>

class ImageQualityFilterAdjust;

// One row of an adjustment group as its constructor lists it: the title's text key, the
// engine key, the presentation style and the analytics event name. Every default is 0.
struct AdjustRow {
    const char *titleKey;
    const char *mltName;
    int style;
    const char *trackEventName;
};

// Makes the rows of group in the order given, each titled with the translation of its key.
void addAdjustRows(ImageQualityFilterAdjust *group, std::span<const AdjustRow> rows);
