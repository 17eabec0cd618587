#include "AudioFadeInFilterModel.h"
#include "CommonSubImageFilterModel.h"
#include "DeflickerModel.h"
#include "FrameCropFilterModel.h"
#include "LutRevertModel.h"
#include "NdFilterModel.h"
#include "StyleFilterModel.h"
#include "SuperSlowFilterModel.h"
#include "StandInFilterServices.h"
#include "ZKFilter.h"

#include <gtest/gtest.h>

namespace {

class FilterEngineTest : public testing::Test
{
protected:
    StandInFilterServices services{{"lumo.cropping", "lumo.json", "audiofadeinout", "lumo.sub_image", "plain"}};
    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
};

TEST_F(FilterEngineTest, ValuesReachTheEngineFilterByType)
{
    FilterModel model;
    model.setFilterId("plain");
    model.setFilterType(static_cast<FilterType>(0x10020));
    model.setFrameIn(3000000000LL);
    model.setFrameOut(3000000500LL);
    model.set("wide", qint64(5000000000LL));
    model.set("ratio", 0.25);
    model.set("label", QStringLiteral("ä"));
    model.set("odd", QVariant(7), static_cast<FilterProperty::Type>(0));

    const auto filter = model.createZKFilter(profile, true, true);
    ASSERT_NE(filter->get_filter(), nullptr);
    EXPECT_EQ(filter->get_in(), 3000000000LL);
    EXPECT_EQ(filter->get_out(), 3000000500LL);
    EXPECT_EQ(filter->get_int("filter_type"), 0x10020) << "a kind without a class still reaches the engine";
    EXPECT_EQ(filter->get_int64("wide"), 5000000000LL);
    EXPECT_DOUBLE_EQ(filter->get_double("ratio"), 0.25);
    EXPECT_STREQ(filter->get("label"), "ä");
    EXPECT_EQ(filter->get("odd"), nullptr);
}

TEST_F(FilterEngineTest, PriorityIsSentOnlyAboveZero)
{
    // The engine gives every filter a priority of its own; the model overrides it only when set.
    const QByteArray enginePriority = ZKFilter(profile, "plain", nullptr).get("priority");
    for (int priority : {-2, 0, 3}) {
        FilterModel model;
        model.setFilterId("plain");
        model.setPriority(priority);
        const auto filter = model.createZKFilter(profile, true, true);
        const QByteArray expected = priority > 0 ? QByteArray::number(priority) : enginePriority;
        EXPECT_EQ(QByteArray(filter->get("priority")), expected) << priority;
    }
}

TEST_F(FilterEngineTest, CropValuesReachTheEngineAsText)
{
    FrameCropFilterModel crop;
    crop.setAspect(16.0 / 9.0);
    crop.setTranslate({0.25, -0.5});
    crop.setScale(1.5);
    const auto filter = crop.createZKFilter(profile, true, true);
    ASSERT_NE(filter->get_filter(), nullptr);
    EXPECT_STREQ(filter->get("aspect"), "1.78");
    EXPECT_STREQ(filter->get("translate"), "0.25 -0.5");
    EXPECT_DOUBLE_EQ(filter->get_double("scale"), 1.5);
    EXPECT_EQ(filter->get_int("filter_type"), 0x10009);
}

TEST_F(FilterEngineTest, WithoutSyncTheFilterCarriesNoModelValues)
{
    FrameCropFilterModel crop;
    const auto filter = crop.createZKFilter(profile, true, false);
    ASSERT_NE(filter->get_filter(), nullptr);
    EXPECT_EQ(filter->get("aspect"), nullptr);
    EXPECT_EQ(filter->get("filter_type"), nullptr);

    // The LUT sets its strength whatever sync says, and is created with its path.
    LutRevertModel lut("FT_Warm", "Warm", true);
    lut.setStrength(40);
    const auto lutFilter = lut.createZKFilter(profile, true, false);
    EXPECT_DOUBLE_EQ(lutFilter->get_double("style_factor"), 0.4);
    EXPECT_STREQ(lutFilter->get("stand_in.argument"), "filter/LUT/FT_Warm/config.json");
}

TEST_F(FilterEngineTest, UnknownServiceGivesAnEmptyWrapper)
{
    FilterModel model;
    model.setFilterId("lumo.vfi");
    model.set("a", 1.0);
    const auto filter = model.createZKFilter(profile, true, true);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->get_filter(), nullptr);
    EXPECT_FALSE(filter->is_valid());

    NdFilterModel nd;
    const auto ndFilter = nd.createZKFilter(profile, true, false);
    ASSERT_NE(ndFilter, nullptr);
    EXPECT_NE(ndFilter->get_filter(), nullptr);
    EXPECT_EQ(ndFilter->get_int64("nd_filter.length"), 85) << "the ND filter is always filled";

    EXPECT_EQ(ZKFilter(nullptr, nullptr, nullptr).get_filter(), nullptr);
}

TEST_F(FilterEngineTest, KindsAddTheirOwnEngineValues)
{
    AudioFadeInFilterModel fade;
    fade.fadeIn()->setBool(true);
    const auto fadeFilter = fade.createZKFilter(profile, true, true);
    EXPECT_EQ(fadeFilter->get_int("deploy"), 1000);
    EXPECT_EQ(fadeFilter->get_int64("fade_in"), 1);
    EXPECT_EQ(fadeFilter->get_int64("fade_out"), 0) << "a flag never made does not reach the engine as 1";

    CommonSubImageFilterModel sub;
    const auto subFilter = sub.createZKFilter(profile, true, true);
    EXPECT_EQ(subFilter->get_int64("multi_angle_width"), 320);
    EXPECT_EQ(subFilter->get_int64("multi_angle_height"), 180);
    EXPECT_DOUBLE_EQ(subFilter->get_double("multi_angle_fov"), 67.0);
    EXPECT_DOUBLE_EQ(subFilter->get_double("multi_angle_eyez"), 0.5);
    EXPECT_EQ(subFilter->get_int64("multi_angle_index"), 0);
    EXPECT_NE(subFilter->get("multi_angle_index"), nullptr);
}

TEST(FilterEngineWithoutServicesTest, EveryKindCopesWithAMissingService)
{
    StandInFilterServices none({});
    const auto profile = std::make_shared<ZKProfile>();
    LutRevertModel lut("s", "n", true);
    NdFilterModel nd;
    DeflickerModel deflicker;
    AudioFadeInFilterModel fade;
    CommonSubImageFilterModel sub;
    FrameCropFilterModel crop;
    StyleFilterModel style;
    SuperSlowFilterModel slow;
    for (const FilterModel *model : std::initializer_list<const FilterModel *>{&lut, &nd, &deflicker, &fade, &sub, &crop,
                                                                               &style, &slow}) {
        const auto filter = model->createZKFilter(profile, true, true);
        ASSERT_NE(filter, nullptr) << model->filterId().toStdString();
        EXPECT_EQ(filter->get_filter(), nullptr);
        model->syncData(filter, profile);
        model->syncData(nullptr, profile);
    }
}

} // namespace
