// The typed filter slots over engine filters carrying "filter_type" and "priority" on the file
// producer of a generated clip (which orders its filters by priority), and the camera-metadata
// fetch with its analytics report.
#include "AppTestMedia.h"
#include "EventTracker.h"
#include "FilterType.h"
#include "MetadataErrorEvent.h"
#include "ZKSingleSource.h"
#include "ZKSourceFactory.h"

#include "MessageCapture.h"

#include "mlt_filter.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// An engine filter of that kind and priority.
std::shared_ptr<ZKFilter> filterOf(FilterType type, int priority)
{
    mlt_filter raw = mlt_filter_new();
    auto filter = std::make_shared<ZKFilter>(raw);
    mlt_filter_close(raw);
    filter->set("filter_type", static_cast<int>(type));
    filter->set("priority", priority);
    return filter;
}

// A source whose own attach and detach are counted: some slots go through them.
class CountingSource : public ZKSingleSource
{
public:
    using ZKSingleSource::ZKSingleSource;
    int attach(Mlt::Filter &filter) override
    {
        ++attached;
        return ZKSingleSource::attach(filter);
    }
    int detach(Mlt::Filter &filter) override
    {
        ++detached;
        return ZKSingleSource::detach(filter);
    }
    int attached = 0;
    int detached = 0;
};

class ZKSourceFilterSlotsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        source = std::make_shared<CountingSource>(
            profile, AppTestMedia::movie("slots.mp4", AppTestMedia::streams("va")).c_str());
        ASSERT_NE(source->get_producer(), nullptr);
    }

    // The engine filters on the main producer that carry a filter type, in the producer's order.
    std::vector<mlt_filter> typedFilters()
    {
        std::vector<mlt_filter> filters;
        const auto main = source->getMainProducer();
        for (int i = 0; i < main->filter_count(); ++i) {
            std::unique_ptr<Mlt::Filter> filter(main->filter(i));
            if (filter && filter->get_int("filter_type") != 0)
                filters.push_back(filter->get_filter());
        }
        return filters;
    }

    static mlt_filter engine(const std::shared_ptr<ZKFilter> &filter) { return filter ? filter->get_filter() : nullptr; }

    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    std::shared_ptr<CountingSource> source;
};

struct SlotCase
{
    const char *name;
    FilterType type;
    std::function<void(ZKSource &, std::shared_ptr<ZKFilter>)> set;
    std::function<std::shared_ptr<ZKFilter>(ZKSource &)> get; // empty: the slot has no getter
    bool throughSource;
};

const SlotCase kSlots[] = {
    {"style", FilterType::Style, [](ZKSource &s, auto f) { s.setStyleFilterModel(f); }, [](ZKSource &s) { return s.styleFilterModel(); }, false},
    {"image quality", FilterType::ImageQuality, [](ZKSource &s, auto f) { s.setImageQualityFilterModel(f); }, [](ZKSource &s) { return s.imageQualityFilterModel(); }, false},
    {"dashboard", FilterType::Dashboard, [](ZKSource &s, auto f) { s.setFrameDataGetterFilterModel(f); }, [](ZKSource &s) { return s.FrameDataGetterFilterModel(); }, false},
    {"LUT", FilterType::LUT, [](ZKSource &s, auto f) { s.setLutModel(f); }, [](ZKSource &s) { return s.lutRevertModel(); }, false},
    {"denoise", FilterType::Denoise, [](ZKSource &s, auto f) { s.setDenoiseFilter(f); }, nullptr, false},
    {"dashboard texture", FilterType::DashboardTex, [](ZKSource &s, auto f) { s.setDashboardTexFilter(f); }, [](ZKSource &s) { return s.getDashboardTexFilter(); }, false},
    {"cropping", FilterType::Cropping, [](ZKSource &s, auto f) { s.setCroppingFilterModel(f); }, [](ZKSource &s) { return s.getCroppingFilterModel(); }, false},
    {"underwater", FilterType::Underwater, [](ZKSource &s, auto f) { s.setUnderWaterFilterModel(f); }, [](ZKSource &s) { return s.underWaterFilterModel(); }, false},
    {"ND", FilterType::ND, [](ZKSource &s, auto f) { s.setNdFilterModel(f); }, [](ZKSource &s) { return s.getShutterkit(); }, false},
    {"tonal", FilterType::TonalEnhance, [](ZKSource &s, auto f) { s.setTonalEnhanceFilter(f); }, [](ZKSource &s) { return s.tonalEnhanceFilter(); }, false},
    {"super slow", FilterType::SuperSlow, [](ZKSource &s, auto f) { s.setSuperSlowFilterModel(f); }, nullptr, true},
    {"deflicker", FilterType::Deflicker, [](ZKSource &s, auto f) { s.setDeflickerFilter(f); }, nullptr, true},
    {"HDR LUT", FilterType::HdrLut, [](ZKSource &s, auto f) { s.setHdrLutModel(f); }, nullptr, true},
};

TEST_F(ZKSourceFilterSlotsTest, EachSlotReplacesItsFilterAndEmptiesOnNull)
{
    for (const SlotCase &slot : kSlots) {
        SCOPED_TRACE(slot.name);
        source->attached = source->detached = 0;
        const auto first = filterOf(slot.type, 10);
        const auto second = filterOf(slot.type, 10);
        slot.set(*source, first);
        EXPECT_EQ(typedFilters(), std::vector<mlt_filter>{engine(first)});
        slot.set(*source, second);
        EXPECT_EQ(typedFilters(), std::vector<mlt_filter>{engine(second)});
        if (slot.get) {
            EXPECT_EQ(engine(slot.get(*source)), engine(second));
        }
        EXPECT_EQ(engine(source->firstFilterByFilterType(static_cast<int>(slot.type))), engine(second));
        slot.set(*source, nullptr);
        EXPECT_TRUE(typedFilters().empty());
        if (slot.get) {
            EXPECT_EQ(slot.get(*source), nullptr);
        }
        EXPECT_EQ(source->attached, slot.throughSource ? 2 : 0);
        EXPECT_EQ(source->detached, slot.throughSource ? 2 : 0);
    }
}

TEST_F(ZKSourceFilterSlotsTest, OnlyTheFirstFilterOfAKindIsTheSlots)
{
    const auto first = filterOf(FilterType::LUT, 10);
    const auto second = filterOf(FilterType::LUT, 10);
    source->getMainProducer()->attach(*first);
    source->getMainProducer()->attach(*second);
    const auto replacement = filterOf(FilterType::LUT, 10);
    source->setLutModel(replacement);
    EXPECT_EQ(typedFilters(), (std::vector<mlt_filter>{engine(second), engine(replacement)}));
    EXPECT_EQ(engine(source->lutRevertModel()), engine(second));
}

TEST_F(ZKSourceFilterSlotsTest, FiltersStandInPriorityOrderWhateverTheOrderOfTheCalls)
{
    const auto style = filterOf(FilterType::Style, 30);
    const auto lut = filterOf(FilterType::LUT, 10);
    const auto hdr = filterOf(FilterType::HdrLut, 20);
    const auto crop = filterOf(FilterType::Cropping, 20);
    source->setStyleFilterModel(style);
    source->setHdrLutModel(hdr);
    source->setLutModel(lut);
    source->setCroppingFilterModel(crop);
    // Equal priorities keep the order in which they came.
    EXPECT_EQ(typedFilters(), (std::vector<mlt_filter>{engine(lut), engine(hdr), engine(crop), engine(style)}));

    // Setting the filter already in its slot puts it back in its place.
    source->setStyleFilterModel(style);
    EXPECT_EQ(typedFilters().back(), engine(style));

    // The LUT and the HDR LUT are two slots.
    source->setHdrLutModel(nullptr);
    EXPECT_EQ(typedFilters(), (std::vector<mlt_filter>{engine(lut), engine(crop), engine(style)}));
    EXPECT_EQ(engine(source->lutRevertModel()), engine(lut));
}

TEST_F(ZKSourceFilterSlotsTest, ASourceWithoutFileHasEmptySlots)
{
    ZKSingleSource missing(profile, AppTestMedia::scratch("slots.mp4").c_str());
    missing.setStyleFilterModel(filterOf(FilterType::Style, 1));
    EXPECT_EQ(missing.styleFilterModel(), nullptr);
    EXPECT_EQ(missing.firstFilterByFilterType(static_cast<int>(FilterType::Style)), nullptr);
}

TEST(ZKSourceMetadataTest, AFailedReadIsReportedToTheCallerAlwaysAndToAnalyticsOncePerPath)
{
    auto profile = std::make_shared<ZKProfile>();
    const std::string missing = AppTestMedia::scratch("camera.mp4");
    const auto invalid = ZKSourceFactory::create(profile, missing.c_str(), 0);
    testing_support::MessageCapture capture;
    EXPECT_EQ(invalid->fetchMetadata(), std::make_pair(false, QStringLiteral("null get_producer")));
    EXPECT_EQ(capture.count("[FuncCostLog] ZKSourceBase.cpp:fetchMetadata"), 1);

    // A clip without the camera's metadata samples.
    const std::string path = AppTestMedia::movie("no-camera.mp4", AppTestMedia::streams("va"));
    const auto source = ZKSourceFactory::create(profile, path.c_str(), 0);
    const auto failed = std::make_pair(true, QStringLiteral("producer缺失metadata"));
    EXPECT_EQ(source->fetchMetadata(), failed);
    // The first failure took the path: no second report in this run.
    EXPECT_FALSE(EventTracker::insertPath(source->path()));
    EXPECT_EQ(source->fetchMetadata(), failed);
    EXPECT_EQ(source->get_string("metadata_error_info"), "producer缺失metadata");
    // The invalid source reported nothing: its (empty) path was never offered.
    EXPECT_TRUE(EventTracker::insertPath(invalid->path()));
}

TEST(ZKSourceMetadataTest, TheReportNamesTheFileAndADigestOfTheSerial)
{
    const std::string path = AppTestMedia::movie("reported.mp4", AppTestMedia::streams("va"));
    const auto source = ZKSourceFactory::create(std::make_shared<ZKProfile>(), path.c_str(), 0);
    source->set("meta.product_sn", "IAQEB2309ABC");
    source->set("meta.product_firmware_version", "v1.2.3");
    const QVariantMap properties = MetadataErrorEvent::properties(*source, QStringLiteral("broken"));
    EXPECT_EQ(properties.value("meta_path").toString(), QString());
    EXPECT_EQ(properties.value("source_path").toString(), QStringLiteral("reported.mp4"));
    const QByteArray expected = QCryptographicHash::hash("IAQEB2309ABC", QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(properties.value("sn").toString(), QString::fromLatin1(expected));
    EXPECT_EQ(properties.value("firmware_version").toString(), QStringLiteral("v1.2.3"));
    EXPECT_EQ(properties.value("error").toString(), QStringLiteral("broken"));
    EXPECT_EQ(properties.size(), 5);
    EXPECT_EQ(MetadataErrorEvent::serialDigest(""), QString());
    EXPECT_EQ(std::string(MetadataErrorEvent::name), "nimbo_editor_fetch_panorama_metadata_error");
}

} // namespace
