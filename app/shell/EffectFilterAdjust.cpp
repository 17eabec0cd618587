#include "EffectFilterAdjust.h"

#include "AdjustRows.h"

namespace {
constexpr AdjustRow kRows[] = {
    {"vqedit_panel_adjust_sharpness", "sharp_factor", 0, "sharpness"},
    {"vqedit_panel_adjust_vignette", "mask_ratio", 0, "vignette"},
};
} // namespace

EffectFilterAdjust::EffectFilterAdjust()
{
    addAdjustRows(this, kRows);
    setTitle(tr("vqedit_panel_adjust_effect"));
}
