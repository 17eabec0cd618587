#include "BrightnessFilterAdjust.h"

#include "AdjustRows.h"

namespace {
constexpr AdjustRow kRows[] = {
    {"vqedit_panel_adjust_exposure", "exposure", 0, "exposure"},
    {"vqedit_panel_adjust_brightness", "brightness", 0, "luminance"},
    {"vqedit_panel_adjust_contrast", "contrast", 0, "contrast"},
    {"vqedit_panel_adjust_highlights", "highlights", 0, "highlights"},
    {"vqedit_panel_adjust_shadows", "shadows", 0, "shadows"},
    {"vqedit_panel_adjust_whites", "white_point", 0, "whites"},
    {"vqedit_panel_adjust_blacks", "black_point", 0, "blacks"},
};
} // namespace

BrightnessFilterAdjust::BrightnessFilterAdjust()
{
    addAdjustRows(this, kRows);
    setTitle(tr("vqedit_panel_adjust_luminance"));
}
