// TemplatConfigPath.cpp -- configuration names of template filters and transitions.
#include "TemplatConfigPath.h"

#include "TemplatTree.h"

#include "mlt_properties.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// The style folder name is copied into a buffer of this size in the files that name it.
constexpr size_t kMaxStyleName = 1023;

struct Named
{
    const char *id;
    const char *name;
};

constexpr Named kFilterNames[] = {
    {"audiofadeinout", "FT_AudioFadeInOut"},   {"lumo.enhancement", "FT_Enhancement"},
    {"lumo.face_beauty", "FT_FaceBeauty"},     {"lumo.quality_adjust", "FT_ImageQuality"},
    {"lumo.normalize_geometry", "FT_NormalizeGeometry"}, {"lumo.geometry", "FT_Geometry"},
    {"lumo.curtain_circle", "FT_EndCurtainCircle"}, {"lumo.random_shake", "FT_RandomShake"},
    {"lumo.getting_blur", "FT_ClearToBlur"},   {"lumo.getting_out_of_blur", "FT_BlurToClear"},
    {"lumo.noise_only", "FT_NoiseOnly"},       {"lumo.separate_color", "FT_SeparateColor"},
    {"lumo.getting_gray", "FT_TurnToBW"},      {"lumo.getting_out_of_gray", "FT_TurnToClear"},
    {"lumo.vignetting", "FT_Vignetting"},      {"lumo.camera_grid", "FT_CameraGrid"},
    {"lumo.getting_out_of_white", "FT_WhiteFade"}, {"lumo.getting_black", "FT_BlackFade"},
    {"lumo.spotlight", "FT_Spotlight"},        {"lumo.color_emboss", "FT_ColorEmboss"},
    {"lumo.mosaic", "FT_Mosaic"},              {"lumo.tilt_shift", "FT_TiltEffect"},
    {"lumo.twinkle", "FT_Twinkle"},            {"lumo.tv_line", "FT_TVLine"},
};

constexpr Named kTransitionNames[] = {
    {"mix", "TR_AudioMix"},         {"lumo.mix", "TR_Mix"},           {"lumo.blur", "TR_Blur"},
    {"lumo.bloom", "TR_Bloom"},     {"lumo.glitch_b", "TR_GlitchB"},  {"lumo.spin_blur", "TR_SpinBlur"},
    {"lumo.blit", "TR_Blit"},
};

// Ids whose NAME is chosen by the integer para "type": the name for each value from the first
// listed one on, and the name for any other value.
struct ByType
{
    const char *id;
    int first;
    std::vector<const char *> names;
    const char *other;
};

const ByType kFiltersByType[] = {
    {"lumo.curtain_sliding", 1, {"FT_OpenCurtainSlidingHorizon", "FT_EndCurtainSlidingVertical",
                                 "FT_EndCurtainSlidingHorizon"}, "FT_OpenCurtainSlidingVertical"},
    {"lumo.curtain_cover_up_down", 1, {"FT_CurtainCoverUpDownDynamic"}, "FT_CurtainCoverUpDownStatic"},
    {"lumo.zoom_only", 1, {"FT_ZoomOnlyOut", "FT_ZoomOnlyRepeat"}, "FT_ZoomOnlyIn"},
    {"lumo.split_screen", 1,
     {"FT_LeftRightSplitScreenRightImage", "FT_LeftRightSplitScreenLeftImage", "FT_LeftCenterRightSplitScreen",
      "FT_LeftCenterRightSplitScreenLeftRight", "FT_TopBottomSplitScreen", "FT_TopBottomSplitScreenTopImage",
      "FT_TopBottomSplitScreenBottomImage", "FT_TopCenterBottomSplitScreen",
      "FT_TopCenterBottomSplitScreenTopBottomImage", "FT_CopyFourScreen", "FT_CopyNineScreen",
      "FT_CopyNineScreenDeraction"},
     "FT_SplitScreenLeftRight"},
    {"lumo.motion_blur_shake", 1, {"FT_MotionBlurShakeDown", "FT_MotionBlurShakeLeft", "FT_MotionBlurShakeRight"},
     "FT_MotionBlurShakeUp"},
    {"lumo.bezier_warp", 1, {"FT_BezierWarpRight"}, "FT_BezierWarpLeft"},
    {"lumo.radial_blur_scale_shake", 1, {"FT_RadialBlurScaleShakeZoomOut"}, "FT_RadialBlurScaleShakeZoomIn"},
};

const ByType kTransitionsByType[] = {
    {"lumo.cutting", 0, {"TR_CuttingHorizontal", "TR_CuttingVertical", "TR_CuttingSlopeUp", "TR_CuttingSlopeDown"},
     "TR_CuttingHorizontal"},
    {"lumo.erase", 0, {"TR_EraseLeft", "TR_EraseRight", "TR_EraseUp", "TR_EraseDown", "TR_EraseMidToLeftRight",
                       "TR_EraseMidToUpDown"}, "TR_EraseLeft"},
};

// Ids whose NAME depends on whether an integer para is non-zero.
struct ByFlag
{
    const char *id;
    const char *para;
    const char *set;
    const char *clear;
};

constexpr ByFlag kTransitionsByFlag[] = {
    {"lumo.circle_wipe", "reverse", "TR_CircleWipeSideToMid", "TR_CircleWipeMidToSide"},
    {"lumo.zoom", "zoom", "TR_ZoomIn", "TR_ZoomOut"},
    {"lumo.luma_wipe", "type", "TR_LumaWipeB", "TR_LumaWipeA"},
};

template <typename Table>
const char *lookup(const Table &table, const std::string &id)
{
    for (const Named &entry : table)
        if (id == entry.id)
            return entry.name;
    return nullptr;
}

template <typename Table>
const char *byType(const Table &table, const std::string &id, mlt_properties para)
{
    for (const ByType &entry : table) {
        if (id != entry.id)
            continue;
        const int slot = TemplatTree::paraInt(para, "type") - entry.first;
        return slot >= 0 && slot < static_cast<int>(entry.names.size()) ? entry.names[slot] : entry.other;
    }
    return nullptr;
}

// The four directions of the sliding transitions, the first also standing for a missing or
// unknown "direction".
const char *byDirection(mlt_properties para, const char *const names[4])
{
    const char *direction = TemplatTree::paraString(para, "direction");
    static const char *const kDirections[] = {"-1, 0", "1, 0", "0, -1", "0, 1"};
    for (int index = 0; direction && index < 4; ++index)
        if (std::strcmp(direction, kDirections[index]) == 0)
            return names[index];
    return names[0];
}

} // namespace

std::string TemplatConfigPath::wrap(const char *kind, const std::string &name)
{
    return name.empty() ? std::string() : std::string(kind) + name + "/config.json";
}

std::string TemplatConfigPath::forFilter(mlt_properties element)
{
    const char *id = element ? mlt_properties_get(element, "id") : nullptr;
    return id ? wrap("filter/", filterName(id, element)) : std::string();
}

std::string TemplatConfigPath::forTransition(mlt_properties element)
{
    const char *id = element ? mlt_properties_get(element, "id") : nullptr;
    return id ? wrap("transition/", transitionName(id, TemplatTree::child(element, "para"))) : std::string();
}

std::string TemplatConfigPath::filterName(const std::string &id, mlt_properties element)
{
    if (const char *name = lookup(kFilterNames, id))
        return name;
    if (const char *name = byType(kFiltersByType, id, TemplatTree::child(element, "para")))
        return name;
    if (id == "lumo.style_yaml")
        return styleName(mlt_properties_get(element, "input"));
    return {};
}

std::string TemplatConfigPath::styleName(const char *input)
{
    if (!input)
        return {};
    const char *filter = std::strstr(input, "filter/");
    const char *style = filter ? std::strstr(filter, "style/") : nullptr;
    if (!style)
        return {};
    style += std::strlen("style/");
    const char *end = std::strstr(style, "/filter.yml");
    if (!end || end == style || static_cast<size_t>(end - style) > kMaxStyleName)
        return {};
    std::string name(style, end);
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return "FT_Style" + name;
}

std::string TemplatConfigPath::transitionName(const std::string &id, mlt_properties para)
{
    if (const char *name = lookup(kTransitionNames, id))
        return name;
    if (const char *name = byType(kTransitionsByType, id, para))
        return name;
    for (const ByFlag &entry : kTransitionsByFlag)
        if (id == entry.id)
            return TemplatTree::paraInt(para, entry.para) ? entry.set : entry.clear;
    static const char *const kSlides[4] = {"TR_SlideLeft", "TR_SlideRight", "TR_SlideUp", "TR_SlideDown"};
    static const char *const kMotionBlurs[4] = {"TR_MotionBlurLeft", "TR_MotionBlurRight", "TR_MotionBlurUp",
                                                "TR_MotionBlurDown"};
    if (id == "lumo.slide")
        return byDirection(para, kSlides);
    if (id == "lumo.slide_motion_blur")
        return byDirection(para, kMotionBlurs);
    if (id == "lumo.pure_color") {
        const char *color = TemplatTree::paraString(para, "color");
        return !color || std::strcmp(color, "0,0,0,1") == 0 ? "TR_Black" : "TR_White";
    }
    return {};
}
