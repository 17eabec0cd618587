#include "ColorsFilterAdjust.h"

#include "AdjustRows.h"

namespace {
constexpr AdjustRow kRows[] = {
    {"vqedit_panel_adjust_temperature", "color_temp", 1, "temperature"},
    {"vqedit_panel_adjust_tint", "color_tint", 2, "tint"},
    {"vqedit_panel_adjust_saturation", "hsi_saturation", 0, "saturation"},
    {"vqedit_panel_adjust_vibrance", "vibrance", 0, "vibrance"},
};
} // namespace

ColorsFilterAdjust::ColorsFilterAdjust()
{
    addAdjustRows(this, kRows);
    setTitle(tr("vqedit_panel_adjust_color"));
}
