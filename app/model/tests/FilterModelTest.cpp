#include "FilterModel.h"
#include "StyleFilterModel.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

QJsonObject throughText(const QJsonObject &json)
{
    return QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
}

TEST(FilterTypeTest, NamesAndUnknownKinds)
{
    EXPECT_EQ(filterTypeToString(FilterType::Default), "Default");
    EXPECT_EQ(filterTypeToString(FilterType::Cropping), "Cropping");
    EXPECT_EQ(filterTypeToString(FilterType::SubImage), "SubImage");
    EXPECT_EQ(filterTypeToString(FilterType::HdrLut), "Unknown(65551)");
    EXPECT_EQ(filterTypeToString(static_cast<FilterType>(0x10020)), "Unknown(65568)");
}

TEST(FilterModelTest, SetKeepsNamesUniqueAtTheFirstPosition)
{
    FilterModel filter;
    filter.set("a", qint64(1));
    filter.set("b", 2.0);
    filter.set("a", QStringLiteral("x"));
    ASSERT_EQ(filter.params().size(), 2);
    EXPECT_EQ(filter.params().at(0)->name(), "a");
    EXPECT_EQ(filter.params().at(0)->type(), FilterProperty::String);
    EXPECT_EQ(filter.getString("a"), "x");

    filter.set(nullptr);
    filter.remove(std::make_shared<FilterProperty>("b", FilterProperty::Double, 2.0));
    EXPECT_EQ(filter.params().size(), 2) << "remove compares by identity";
    filter.remove(filter.getProperty("b"));
    EXPECT_EQ(filter.params().size(), 1);

    // Shared with the caller: a change through the pointer is the filter's change.
    auto lazy = filter.lazyProperty("flag", FilterProperty::Int64, 0);
    lazy->setBool(true);
    EXPECT_EQ(filter.getInt64("flag", -1), 1);
    EXPECT_EQ(filter.lazyProperty("flag", FilterProperty::Double, 3.0), lazy);

    filter.set("n", QStringLiteral("12"));
    EXPECT_EQ(filter.getInt64("n", 0), 12);
    EXPECT_EQ(filter.getInt64("missing", 5), 5);
    EXPECT_DOUBLE_EQ(filter.getDouble("missing", 2.5), 2.5);
    EXPECT_TRUE(filter.getString("missing").isEmpty());
}

TEST(FilterModelTest, JsonFormOfThePlainFilter)
{
    FilterModel filter;
    filter.setFilterId("audiofadeinout");
    filter.setFrameIn(3000000000LL);
    filter.setFrameOut(3000000100LL);
    filter.setPriority(4);
    filter.setIsEnable(false);
    filter.set("odd", QVariant(1), static_cast<FilterProperty::Type>(3));
    filter.set("empty", QVariant(), FilterProperty::String);

    const QJsonObject json = throughText(*filter.toJsonObject());
    EXPECT_EQ(json.value("isEnable"), QJsonValue(false));
    EXPECT_EQ(json.value("in").toInteger(), 3000000000LL);
    const FilterModel back(json);
    EXPECT_EQ(back.filterId(), "audiofadeinout");
    // Long projects pass 2^31 positions; they come back whole.
    EXPECT_EQ(back.frameIn(), 3000000000LL);
    EXPECT_EQ(back.frameOut(), 3000000100LL);
    EXPECT_EQ(back.priority(), 4);
    EXPECT_TRUE(back.isEnable()) << "the plain filter keeps no enable flag";
    ASSERT_EQ(back.params().size(), 2);
    EXPECT_EQ(back.params().at(0)->type(), 3) << "an unknown type stays in the model";
    EXPECT_TRUE(back.params().at(1)->name().isEmpty()) << "a property without value writes {}";

    const QJsonObject bare = *FilterModel().toJsonObject();
    EXPECT_FALSE(bare.contains("para"));
    EXPECT_TRUE(FilterModel(bare).params().isEmpty());
}

TEST(FilterModelTest, MistypedJsonFallsBackToDefaults)
{
    const QJsonObject json = QJsonDocument::fromJson(R"({"id": 3, "in": 1.5, "out": "7", "priority": "2",
        "para": [{"name":"a","value_type":1,"value":1}, 5, {"name":"a","value_type":1,"value":2}]})").object();
    const FilterModel filter(json);
    EXPECT_TRUE(filter.filterId().isEmpty());
    EXPECT_EQ(filter.frameIn(), 0);
    EXPECT_EQ(filter.frameOut(), 0);
    EXPECT_EQ(filter.priority(), 0);
    EXPECT_EQ(filter.filterType(), FilterType::Default);
    ASSERT_EQ(filter.params().size(), 2);
    EXPECT_EQ(filter.params().at(0)->int64Value(), 2) << "the later duplicate replaces the first in place";
    EXPECT_EQ(filter.params().at(1)->type(), 0) << "a non-object element is an empty property";
}

TEST(FilterModelTest, CopyIsDeepAndEnabled)
{
    FilterModel filter;
    filter.set("a", qint64(1));
    filter.setIsEnable(false);
    std::unique_ptr<FilterModel> copy(filter.clone());
    EXPECT_TRUE(copy->isEnable());
    copy->getProperty("a")->setInt64(9);
    EXPECT_EQ(filter.getInt64("a", 0), 1);
}

TEST(FilterModelTest, LoadFiltersChoosesKeepsAndDrops)
{
    QJsonArray array;
    StyleFilterModel first;
    first.setPriority(1);
    array.append(*first.toJsonObject());
    for (int kind : {0x10007, 0x1000E, 0x10020})
        array.append(QJsonObject{{"filter_type", kind}, {"isEnable", true}, {"isEnabled", true}});
    StyleFilterModel second;
    second.setPriority(2);
    second.setIsEnable(false);
    array.append(*second.toJsonObject());
    array.append(QJsonObject{{"id", "x"}});
    array.append(QJsonObject{{"filter_type", 0x10006}, {"isEnable", false}});

    const auto filters = FilterModel::loadFilters(throughText(QJsonObject{{"a", array}}).value("a").toArray());
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(dynamic_cast<StyleFilterModel *>(filters.at(0).get()));
    EXPECT_EQ(filters.at(0)->priority(), 1);
    EXPECT_EQ(filters.at(1)->priority(), 2);
    EXPECT_FALSE(filters.at(1)->isEnable()) << "a disabled style is kept, disabled";
    EXPECT_EQ(typeid(*filters.at(2)), typeid(FilterModel)) << "no filter_type is the plain filter";
}

} // namespace
