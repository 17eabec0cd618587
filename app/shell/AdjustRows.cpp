#include "AdjustRows.h"

#include "FilterAdjustProperty.h"
#include "ImageQualityFilterAdjust.h"

void addAdjustRows(ImageQualityFilterAdjust *group, std::span<const AdjustRow> rows)
{
    for (const AdjustRow &row : rows) {
        // Ownership goes to the group through its row list.
        new FilterAdjustProperty(group, group->tr(row.titleKey), QString::fromLatin1(row.mltName), row.style, 0,
                                 QString::fromLatin1(row.trackEventName));
    }
}
