// The filter wrapper over engine filters made by service id and wrapped by handle: the panorama
// switches, the readers, and a service the engine does not know.
#include "ZKFilter.h"

#include "mlt_filter.h"
#include "mlt_properties.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct SwitchCase
{
    const char *operation;
    std::function<void(ZKFilter &)> apply;
    std::vector<std::pair<const char *, std::int64_t>> written;
};

const SwitchCase kSwitchCases[] = {
    {"setStabilize(true)", [](ZKFilter &f) { f.setStabilize(true); },
     {{"panorama.stabilize.intra_frame", 1}, {"panorama.stabilize.inter_frame", 1}}},
    {"setStabilize(false)", [](ZKFilter &f) { f.setStabilize(false); },
     {{"panorama.stabilize.intra_frame", 0}, {"panorama.stabilize.inter_frame", 0}}},
    {"setHorizonCorrect", [](ZKFilter &f) { f.setHorizonCorrect(true); }, {{"panorama.horizon_correction", 1}}},
    {"setLockOrientation", [](ZKFilter &f) { f.setLockOrientation(true); }, {{"panorama.direction_lock", 1}}},
    {"setFrontShotView", [](ZKFilter &f) { f.setFrontShotView(false); }, {{"panorama.forward_view", 0}}},
    {"setOutType", [](ZKFilter &f) { f.setOutType(3); }, {{"output_type", 3}}},
    {"setAchromatization", [](ZKFilter &f) { f.setAchromatization(-2); }, {{"panorama.stitcher.color_adjust", -2}}},
};

class ZKFilterTest : public testing::Test
{
protected:
    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
};

TEST_F(ZKFilterTest, SwitchesAreWrittenAsIntegersByServiceIdAndByHandle)
{
    mlt_filter raw = mlt_filter_new();
    ZKFilter byHandle(raw);
    EXPECT_EQ(mlt_properties_ref_count(mlt_filter_properties(raw)), 2);
    ZKFilter byId(profile, "resample", nullptr);
    ASSERT_NE(byId.get_filter(), nullptr);
    for (ZKFilter *filter : {&byHandle, &byId}) {
        for (const SwitchCase &c : kSwitchCases) {
            SCOPED_TRACE(c.operation);
            c.apply(*filter);
            for (const auto &[name, value] : c.written) {
                EXPECT_EQ(mlt_properties_get_int64(filter->get_properties(), name), value) << name;
                // Stored as an integer: the text form carries no fraction.
                EXPECT_STREQ(filter->get(name), std::to_string(value).c_str());
            }
        }
    }
    EXPECT_EQ(byHandle.get_filter(), raw);
    mlt_filter_close(raw);
}

TEST_F(ZKFilterTest, AchromatizationAndTextReadBack)
{
    ZKFilter filter(profile, "resample", nullptr);
    filter.setAchromatization(2);
    EXPECT_EQ(filter.getAchromatization(), 2);
    EXPECT_EQ(filter.get_string("fov_base"), "");
    filter.set("fov_base", "0=10");
    EXPECT_EQ(filter.get_string("fov_base"), "0=10");
}

TEST_F(ZKFilterTest, WeightedRectangleBlendsTheViewWithItsBase)
{
    struct Case
    {
        const char *weight; // null: absent
        bool view, base;
        mlt_rect expected;
    };
    const Case cases[] = {
        {"0.25", true, true, {2.5, 5, 7.5, 0, 1}},
        {"0", true, true, {0, 0, 0, 0, 1}},
        {"1", true, true, {10, 20, 30, 0, 1}},
        {nullptr, true, true, {0, 0, 0, 0, 1}},
        // The weight is clamped to 0..1.
        {"3", true, true, {10, 20, 30, 0, 1}},
        {"0.25", true, false, {10, 20, 30, 0, 1}},
        {"0.25", false, true, {0, 0, 0, 0, 1}},
        {"0.25", false, false, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.weight ? c.weight : "no weight") + (c.view ? " view" : "") + (c.base ? " base" : ""));
        ZKFilter filter(profile, "resample", nullptr);
        if (c.view)
            filter.set("euler_angle", mlt_rect{10, 20, 30, 0, 1});
        if (c.base)
            filter.set("euler_angle_base", mlt_rect{0, 0, 0, 0, 1});
        if (c.weight)
            filter.set("euler_angle_weight", c.weight);
        const mlt_rect r = filter.anim_get_rect_with_weight("euler_angle", 0);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x);
        EXPECT_DOUBLE_EQ(r.y, c.expected.y);
        EXPECT_DOUBLE_EQ(r.w, c.expected.w);
        EXPECT_DOUBLE_EQ(r.h, c.expected.h);
        EXPECT_DOUBLE_EQ(r.o, c.expected.o);
    }
}

TEST_F(ZKFilterTest, UnknownServiceTakesEverySetterWithoutEffect)
{
    for (const char *id : {"no.such.filter", "no.such:argument", ""}) {
        SCOPED_TRACE(id);
        ZKFilter filter(profile, id, nullptr);
        EXPECT_EQ(filter.get_filter(), nullptr);
        for (const SwitchCase &c : kSwitchCases)
            c.apply(filter);
        EXPECT_EQ(filter.getAchromatization(), 0);
        EXPECT_EQ(filter.get_string("output_type"), "");
        const mlt_rect r = filter.anim_get_rect_with_weight("fov", 0);
        EXPECT_EQ(r.x + r.y + r.w + r.h + r.o, 0.0);
    }
    ZKFilter none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.get_filter(), nullptr);
}

TEST_F(ZKFilterTest, KeepsItsProfileAlive)
{
    std::weak_ptr<ZKProfile> weak = profile;
    auto filter = std::make_unique<ZKFilter>(profile, "resample", nullptr);
    profile.reset();
    EXPECT_FALSE(weak.expired());
    filter.reset();
    EXPECT_TRUE(weak.expired());
}

} // namespace
