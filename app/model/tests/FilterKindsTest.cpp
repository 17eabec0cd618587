#include "AudioFadeInFilterModel.h"
#include "CommonSubImageFilterModel.h"
#include "DeNoiseFilterModel.h"
#include "DeflickerModel.h"
#include "FrameCropFilterModel.h"
#include "HdrLutModel.h"
#include "ImageQualityFilterModel.h"
#include "LutRevertModel.h"
#include "NdFilterModel.h"
#include "StyleFilterModel.h"
#include "SuperSlowFilterModel.h"
#include "TonalEnhanceFilterModel.h"
#include "UnderWaterFilterModel.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>

namespace {

QJsonArray throughText(const QJsonArray &array)
{
    return QJsonDocument::fromJson(QJsonDocument(array).toJson()).array();
}

struct KindCase
{
    const char *label;
    std::function<std::shared_ptr<FilterModel>()> make;
    FilterType type;
    const char *serviceId;
    const char *path;
};

std::vector<KindCase> kindCases()
{
    return {
        {"plain", [] { auto f = std::make_shared<FilterModel>(); f->setFilterId("x"); f->set("p", 1.25); return f; },
         FilterType::Default, "x", ""},
        {"style", [] { auto f = std::make_shared<StyleFilterModel>(); f->factor()->setDouble(0.3); return f; },
         FilterType::Style, "lumo.json", ""},
        {"image quality", [] { return std::make_shared<ImageQualityFilterModel>(); }, FilterType::ImageQuality,
         "lumo.json", "filter/FT_ImageQuality/config.json"},
        {"fade", [] { auto f = std::make_shared<AudioFadeInFilterModel>(); f->fadeOut()->setBool(true); return f; },
         FilterType::FadeInOut, "audiofadeinout", ""},
        {"lut", [] { auto f = std::make_shared<LutRevertModel>("FT_Warm", "Warm", true); f->setStrength(35); return f; },
         FilterType::LUT, "lumo.json", "filter/LUT/FT_Warm/config.json"},
        {"crop", [] { auto f = std::make_shared<FrameCropFilterModel>(); f->setAspect(16.0 / 9.0); f->setScale(1.5);
                      f->setTranslate({0.25, -0.5}); return f; },
         FilterType::Cropping, "lumo.cropping", ""},
        {"underwater", [] { auto f = std::make_shared<UnderWaterFilterModel>(); f->setIsEnable(true); return f; },
         FilterType::Underwater, "lumo.json", "filter/FT_UnderWaterEnhancement/config.json"},
        {"nd", [] { auto f = std::make_shared<NdFilterModel>(); f->setLength(120); return f; }, FilterType::ND,
         "lumo.json", "filter/FT_Nd/config.json"},
        {"tonal", [] { return std::make_shared<TonalEnhanceFilterModel>(); }, FilterType::TonalEnhance, "lumo.json",
         "filter/LUT/FT_TonalEnhance/config.json"},
        {"super slow", [] { auto f = std::make_shared<SuperSlowFilterModel>(); f->setSpeed(0.25); f->setRange(12);
                            return f; },
         FilterType::SuperSlow, "lumo.vfi", ""},
        {"hdr lut", [] { return std::make_shared<HdrLutModel>(HdrLutModel::FT_StyleGeneralSDR2HLG, "SDR", true); },
         FilterType::HdrLut, "lumo.json", "filter/LUT/FT_StyleGeneralSDR2HLG/config.json"},
        {"sub image", [] { auto f = std::make_shared<CommonSubImageFilterModel>(); f->initResolution(1080, 1920);
                           return f; },
         FilterType::SubImage, "lumo.sub_image", ""},
    };
}

TEST(FilterKindsTest, EveryKindReadsBackAsItself)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.label);
        const auto original = c.make();
        EXPECT_EQ(original->filterType(), c.type);
        EXPECT_EQ(original->filterId(), c.serviceId);
        EXPECT_EQ(original->path(), c.path);

        const QJsonObject written = *original->toJsonObject();
        const auto loaded = FilterModel::loadFilters(throughText({written}));
        ASSERT_EQ(loaded.size(), 1);
        const FilterModel &back = *loaded.at(0);
        EXPECT_EQ(typeid(back), typeid(*original));
        EXPECT_EQ(back.filterType(), c.type);
        EXPECT_EQ(back.path(), c.path);
        EXPECT_EQ(*back.toJsonObject(), written);

        const std::unique_ptr<FilterModel> copy(original->clone());
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_EQ(copy->params().size(), original->params().size());
    }
}

TEST(FilterKindsTest, ExportKindsAreNeverReadBack)
{
    testing_support::MessageCapture capture;
    DeNoiseFilterModel denoise;
    denoise.setDenoiseType(1);
    DeflickerModel deflicker;
    EXPECT_TRUE(FilterModel::loadFilters(throughText({*denoise.toJsonObject(), *deflicker.toJsonObject()})).isEmpty());
}

TEST(FilterKindsTest, EachKindReadsItsOwnEnableKey)
{
    const struct {
        int kind;
        const char *key;
        const char *otherKey;
    } cases[] = {
        {0x10006, "isEnable", "isEnabled"},
        {0x1000A, "isEnable", "isEnabled"},
        {0x1000D, "isEnabled", "isEnable"},
        {0x1000F, "isEnable", "isEnabled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QJsonObject own{{"filter_type", c.kind}, {c.key, true}};
        const QJsonObject other{{"filter_type", c.kind}, {c.otherKey, true}};
        const QJsonObject missing{{"filter_type", c.kind}};
        const auto kept = FilterModel::loadFilters({own, other, missing});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.at(0)->filterType(), static_cast<FilterType>(c.kind));
    }

    // The kinds that always stay still take their flag from their own key.
    const QJsonObject nd{{"filter_type", 0x1000B}, {"isEnable", true}};
    const auto ndBack = FilterModel::loadFilters({nd});
    ASSERT_EQ(ndBack.size(), 1);
    EXPECT_FALSE(ndBack.at(0)->isEnable());
}

TEST(FilterKindsTest, LutKeepsItsOwnEnableFlag)
{
    LutRevertModel lut("s", "n", false);
    EXPECT_FALSE(lut.isEnable());
    EXPECT_TRUE(static_cast<FilterModel &>(lut).isEnable());
    EXPECT_EQ(lut.toJsonObject()->value("isEnable"), QJsonValue(false));
    lut.setStrength(35);
    EXPECT_DOUBLE_EQ(lut.getDouble("style_factor", -1), 0.35);

    const LutRevertModel withoutStrength(QJsonObject{{"filter_type", 0x10006}, {"isEnable", true}});
    EXPECT_EQ(withoutStrength.strength(), 0);
}

TEST(FilterKindsTest, CopiesOfKinds)
{
    const HdrLutModel hdr(HdrLutModel::FT_StyleKE3logm2HLG, "name", false);
    const HdrLutModel hdrCopy(hdr);
    EXPECT_EQ(hdrCopy.slug(), "FT_StyleKE3Zetam2HLG");
    EXPECT_FALSE(hdrCopy.isEnable());
    EXPECT_EQ(hdrCopy.toJsonObject()->value("name"), QJsonValue(""));

    StyleFilterModel style(QJsonObject{{"filter_type", 0x10001}, {"slug", "look"}, {"isEnable", true},
                                       {"para", QJsonArray{QJsonObject{{"name", "_filterName"}, {"value_type", 4}, {"value", "Look"}},
                                                           QJsonObject{{"name", "style_factor"}, {"value_type", 2}, {"value", 0.4}}}}});
    EXPECT_EQ(style.slug(), "look");
    const StyleFilterModel styleCopy(style);
    EXPECT_TRUE(styleCopy.slug().isEmpty());
    EXPECT_TRUE(styleCopy.getString("_filterName").isEmpty());
    EXPECT_DOUBLE_EQ(styleCopy.getDouble("style_factor", 0), 0.4);

    UnderWaterFilterModel underwater;
    EXPECT_FALSE(underwater.isEnable());
    AudioFadeInFilterModel fade;
    fade.setIsEnable(false);
    EXPECT_TRUE(std::unique_ptr<FilterModel>(fade.clone())->isEnable());
}

TEST(FilterKindsTest, StyleWithoutResourceIsAlwaysComplete)
{
    const StyleFilterModel style;
    EXPECT_EQ(style.filterId(), "lumo.json");
    EXPECT_EQ(style.filterType(), FilterType::Style);
    ASSERT_EQ(style.params().size(), 2);
    EXPECT_EQ(style.params().at(0)->name(), "_filterName");
    EXPECT_DOUBLE_EQ(style.getDouble("style_factor", 0), 0.8);
}

TEST(FilterKindsTest, KindValuesAndDefaults)
{
    const NdFilterModel nd;
    EXPECT_EQ(nd.length(), 85);
    EXPECT_EQ(nd.strength(), 50);
    EXPECT_EQ(nd.motionType(), -1);
    EXPECT_EQ(NdFilterModel(QJsonObject{{"filter_type", 0x1000B}}).length(), 0);

    const SuperSlowFilterModel slow(QJsonObject{{"filter_type", 0x1000D},
        {"para", QJsonArray{QJsonObject{{"name", "super_slow_filter.speed"}, {"value_type", 2}, {"value", 0.5}}}}});
    EXPECT_DOUBLE_EQ(slow.speed(), 0.0);

    testing_support::MessageCapture capture;
    for (const auto &[type, method] : {std::pair{0, "light"}, {1, "basic"}, {-3, "basic"}}) {
        DeNoiseFilterModel denoise;
        denoise.setDenoiseType(type);
        EXPECT_EQ(denoise.getString("denoise_method"), method);
    }
    EXPECT_EQ(capture.count("[Compose] denoise_method:"), 3);

    const struct {
        int width, height;
        qint64 subWidth, subHeight;
    } sizes[] = {{1920, 1080, 320, 180}, {1080, 1920, 320, 568}, {0, 1080, 320, 180}, {100000, 1, 320, 180}};
    for (const auto &s : sizes) {
        CommonSubImageFilterModel sub;
        sub.initResolution(s.width, s.height);
        EXPECT_EQ(sub.getInt64("multi_angle_width", 0), s.subWidth);
        EXPECT_EQ(sub.getInt64("multi_angle_height", 0), s.subHeight) << s.width << "x" << s.height;
    }
}

} // namespace
