// The filter list of a project node: the kind rules of adding, the index rules of inserting,
// replacing and removing, lookups by kind and by class, copies, JSON and attaching the engine
// filters to a clip's source.
#include "AudioFadeInFilterModel.h"
#include "FilterExtraModel.h"
#include "StandInFilterServices.h"
#include "StyleFilterModel.h"
#include "ZKFilter.h"
#include "ZKSingleSource.h"

#include "mlt_filter.h"
#include "mlt_producer.h"
#include "mlt_properties.h"
#include "mlt_service.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

namespace {

using FilterPtr = std::shared_ptr<FilterModel>;

FilterPtr filterOf(FilterType type, const char *id = "plain")
{
    auto filter = std::make_shared<FilterModel>();
    filter->setFilterType(type);
    filter->setFilterId(QString::fromLatin1(id));
    return filter;
}

class FilterListTest : public testing::Test
{
protected:
    void fill(const QList<FilterPtr> &filters)
    {
        for (const FilterPtr &filter : filters)
            node.filters().append(filter);
    }

    FilterExtraModel node;
    FilterPtr a = filterOf(FilterType::Style);
    FilterPtr b = filterOf(FilterType::LUT);
    FilterPtr c = filterOf(FilterType::Style);
    FilterPtr f = filterOf(FilterType::ND);
};

TEST_F(FilterListTest, AddingAKindThatIsThereMovesTheKindToTheEnd)
{
    node.addFilter(a);
    node.addFilter(b);
    node.addFilter(c);
    EXPECT_EQ(node.filters(), (QList<FilterPtr>{b, c}));
    node.addFilter(nullptr);
    EXPECT_EQ(node.filters().size(), 2);
}

struct IndexCase
{
    const char *name;
    std::function<void(FilterExtraModel &, FilterPtr)> operation;
    int expectedIndexOfF; // -1: f is not in the list
    int expectedSize;
};

TEST_F(FilterListTest, IndexRulesOfInsertReplaceAndRemove)
{
    const IndexCase cases[] = {
        {"insert past the end appends", [](FilterExtraModel &n, FilterPtr x) { n.insertFilter(7, x); }, 3, 4},
        {"insert at the size is last", [](FilterExtraModel &n, FilterPtr x) { n.insertFilter(3, x); }, 3, 4},
        {"insert at 1", [](FilterExtraModel &n, FilterPtr x) { n.insertFilter(1, x); }, 1, 4},
        {"insert at -1 does nothing", [](FilterExtraModel &n, FilterPtr x) { n.insertFilter(-1, x); }, -1, 3},
        {"insert null does nothing", [](FilterExtraModel &n, FilterPtr) { n.insertFilter(0, nullptr); }, -1, 3},
        {"replace past the end appends", [](FilterExtraModel &n, FilterPtr x) { n.replaceFilter(5, x); }, 3, 4},
        {"replace inside keeps the place", [](FilterExtraModel &n, FilterPtr x) { n.replaceFilter(0, x); }, 0, 3},
        {"replace at -1 does nothing", [](FilterExtraModel &n, FilterPtr x) { n.replaceFilter(-1, x); }, -1, 3},
        {"remove at the size does nothing", [](FilterExtraModel &n, FilterPtr) { n.removeFilterByIndex(3); }, -1, 3},
        {"remove at -1 does nothing", [](FilterExtraModel &n, FilterPtr) { n.removeFilterByIndex(-1); }, -1, 3},
        {"remove at 1", [](FilterExtraModel &n, FilterPtr) { n.removeFilterByIndex(1); }, -1, 2},
    };
    for (const IndexCase &test : cases) {
        FilterExtraModel list;
        for (const FilterPtr &filter : {a, b, c})
            list.filters().append(filter);
        test.operation(list, f);
        EXPECT_EQ(list.indexInFiltersByFilter(f), test.expectedIndexOfF) << test.name;
        EXPECT_EQ(list.filters().size(), test.expectedSize) << test.name;
    }
}

TEST_F(FilterListTest, RemovalsByKindTakeTheFirstAndByObjectTakeEveryCopyOfThatObject)
{
    const FilterPtr lutA = filterOf(FilterType::LUT);
    const FilterPtr lutC = filterOf(FilterType::LUT);
    fill({lutA, a, lutC});
    node.removeFliter(FilterType::LUT);
    EXPECT_EQ(node.filters(), (QList<FilterPtr>{a, lutC}));

    node.removeAllFliter();
    fill({a, b, a});
    node.removeFilterByFilter(FilterPtr(a->clone()));
    EXPECT_EQ(node.filters().size(), 3) << "equal content is not the same filter";
    node.removeFilterByFilter(a);
    EXPECT_EQ(node.filters(), QList<FilterPtr>{b});
}

TEST_F(FilterListTest, LookupsAnswerWithTheFirstOfAKind)
{
    fill({b, a, c});
    EXPECT_EQ(node.getFilter(FilterType::Style), a);
    EXPECT_EQ(node.getStyleFilter(), a);
    EXPECT_EQ(node.getFilter(FilterType::HdrLut), nullptr);
    EXPECT_EQ(node.indexInFiltersByFilter(c), 2);
    EXPECT_EQ(node.indexInFiltersByFilter(f), -1);
}

TEST_F(FilterListTest, SettingByClassKeepsThePositionRemovesOrAppends)
{
    const auto fadeA = std::make_shared<AudioFadeInFilterModel>();
    const auto fadeF = std::make_shared<AudioFadeInFilterModel>();
    const auto style = std::make_shared<StyleFilterModel>();
    fill({fadeA, style});
    EXPECT_EQ(node.getFilterModelInfo<AudioFadeInFilterModel>(), std::make_pair(0, fadeA));

    node.setFilterModel(fadeF);
    EXPECT_EQ(node.filters(), (QList<FilterPtr>{fadeF, style}));
    node.setFilterModel<AudioFadeInFilterModel>(nullptr);
    EXPECT_EQ(node.filters(), QList<FilterPtr>{style});
    node.setFilterModel<AudioFadeInFilterModel>(nullptr);
    EXPECT_EQ(node.filters(), QList<FilterPtr>{style});
    node.setFilterModel(fadeF);
    EXPECT_EQ(node.filters(), (QList<FilterPtr>{style, fadeF}));
    EXPECT_EQ(node.getFilterModelInfo<StyleFilterModel>(), std::make_pair(0, style));
}

TEST_F(FilterListTest, ReadingTakesTheArrayAsItIsAndACopyKeepsOneFilterPerKind)
{
    QJsonObject first;
    first.insert("filter_type", int(FilterType::Style));
    first.insert("slug", "first");
    first.insert("isEnable", true);
    QJsonObject second = first;
    second.insert("slug", "second");
    QJsonObject json;
    json.insert("filters", QJsonArray{first, second});

    auto read = std::make_shared<FilterExtraModel>();
    FilterExtraModel::loadFromJsonObject(read, json);
    ASSERT_EQ(read->filters().size(), 2);

    const FilterExtraModel copy(*read);
    ASSERT_EQ(copy.filters().size(), 1);
    EXPECT_NE(copy.filters().first(), read->filters().last()) << "the copy holds clones";
    const auto copiedStyle = std::dynamic_pointer_cast<StyleFilterModel>(copy.filters().first());
    ASSERT_NE(copiedStyle, nullptr);
    EXPECT_EQ(copy.filters().first()->filterType(), FilterType::Style);
}

TEST_F(FilterListTest, EveryNodeWritesParaAndFiltersAndAMissingArrayChangesNothing)
{
    QJsonObject json;
    node.fillJsonObject(&json);
    EXPECT_TRUE(json.value("para").isArray());
    ASSERT_TRUE(json.value("filters").isArray());
    EXPECT_TRUE(json.value("filters").toArray().isEmpty());
    node.fillJsonObject(nullptr);

    auto read = std::make_shared<FilterExtraModel>();
    read->addFilter(a);
    for (const QJsonObject &without : {QJsonObject{}, QJsonObject{{"filters", "not an array"}}}) {
        FilterExtraModel::loadFromJsonObject(read, without);
        EXPECT_EQ(read->filters(), QList<FilterPtr>{a});
    }
    FilterExtraModel::loadFromJsonObject(read, json);
    EXPECT_TRUE(read->filters().isEmpty());
    FilterExtraModel::loadFromJsonObject(nullptr, json);
}

class FilterAttachTest : public testing::Test
{
protected:
    FilterAttachTest()
    {
        mlt_producer raw = mlt_producer_new(profile->get_profile());
        producer = std::make_shared<Mlt::Producer>(raw);
        mlt_producer_close(raw);
        source = std::make_shared<ZKSingleSource>(profile, producer->get_producer());
    }

    // The attached engine filters, in order.
    std::vector<mlt_filter> attached() const
    {
        std::vector<mlt_filter> filters;
        for (int i = 0; mlt_filter filter = mlt_service_filter(producer->get_service(), i); ++i)
            filters.push_back(filter);
        return filters;
    }

    StandInFilterServices services{{"plain"}};
    std::shared_ptr<ZKProfile> profile = std::make_shared<ZKProfile>();
    std::shared_ptr<Mlt::Producer> producer;
    std::shared_ptr<ZKSource> source;
};

TEST_F(FilterAttachTest, DisabledAndSuperSlowFiltersStayOffAndPanoramaLearnsWhereTheSourceCameFrom)
{
    FilterExtraModel node;
    const FilterPtr disabled = filterOf(FilterType::LUT);
    disabled->setIsEnable(false);
    const FilterPtr panorama = filterOf(FilterType::Panorama);
    const FilterPtr superSlow = filterOf(FilterType::SuperSlow);
    const FilterPtr nd = filterOf(FilterType::ND);
    const FilterPtr unknownService = filterOf(FilterType::Style, "no.such.service");
    for (const FilterPtr &filter : {disabled, panorama, superSlow, nd, unknownService})
        node.filters().append(filter);
    source->set("jvo_source_from_type", 4);

    node.attachFiltersToSource(source, profile, true);

    const std::vector<mlt_filter> filters = attached();
    ASSERT_EQ(filters.size(), 2u);
    mlt_properties first = mlt_filter_properties(filters[0]);
    EXPECT_EQ(mlt_properties_get_int(first, "filter_type"), int(FilterType::Panorama));
    EXPECT_EQ(mlt_properties_get_int(first, "jvo_source_from_type"), 4);
    EXPECT_EQ(mlt_properties_get_int(mlt_filter_properties(filters[1]), "filter_type"), int(FilterType::ND));
}

} // namespace
