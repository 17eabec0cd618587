#include "FilterProperty.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

FilterProperty readBack(const FilterProperty &property)
{
    // Through text, as a project file carries it.
    const QByteArray text = QJsonDocument(*property.toJsonObject()).toJson();
    return FilterProperty(QJsonDocument::fromJson(text).object());
}

TEST(FilterPropertyTest, PropertyWithoutValueWritesNothing)
{
    const FilterProperty empty(QStringLiteral("x"), FilterProperty::Int64, QVariant());
    EXPECT_TRUE(empty.toJsonObject()->isEmpty());
    const FilterProperty back = readBack(empty);
    EXPECT_EQ(back.type(), 0);
    EXPECT_TRUE(back.name().isEmpty());
    EXPECT_FALSE(back.hasValue());
}

TEST(FilterPropertyTest, TypedSettersOnlyChangeTheirOwnType)
{
    FilterProperty flag(QStringLiteral("fade_in"), FilterProperty::Int64, 0);
    flag.setBool(true);
    EXPECT_EQ(flag.value().typeId(), QMetaType::LongLong) << "flags are whole numbers, not booleans";
    const QJsonObject json = *flag.toJsonObject();
    EXPECT_EQ(json.value("value"), QJsonValue(1));
    EXPECT_EQ(json.value("value_type"), QJsonValue(1));
    EXPECT_EQ(json.value("name"), QJsonValue("fade_in"));

    flag.setDouble(0.5);
    flag.setString(QStringLiteral("no"));
    EXPECT_EQ(flag.int64Value(), 1);

    FilterProperty number(QStringLiteral("d"), FilterProperty::Double, 1.5);
    number.setBool(true);
    number.setInt64(9);
    EXPECT_DOUBLE_EQ(number.doubleValue(), 1.5);

    // setValue ignores the type, and the getters convert what is there.
    flag.setValue(QStringLiteral("7"));
    EXPECT_EQ(flag.int64Value(), 7);
    EXPECT_EQ(flag.type(), FilterProperty::Int64);
}

TEST(FilterPropertyTest, BoolIsTrueExactlyAboveZero)
{
    const struct {
        QVariant value;
        bool expected;
    } cases[] = {
        {QVariant(-1), false}, {QVariant(0), false}, {QVariant(2), true},
        {QVariant(QStringLiteral("5")), true}, {QVariant(QStringLiteral("word")), false}, {QVariant(true), true},
    };
    for (const auto &c : cases) {
        const FilterProperty property(QStringLiteral("p"), FilterProperty::Int64, c.value);
        EXPECT_EQ(property.boolValue(), c.expected) << c.value.toString().toStdString();
    }
}

TEST(FilterPropertyTest, JsonRoundTripKeepsValuesExactly)
{
    FilterProperty big(QStringLiteral("big"), FilterProperty::Int64, 0);
    const qint64 beyondDouble = (qint64(1) << 53) + 1;
    big.setInt64(beyondDouble);
    EXPECT_EQ(readBack(big).int64Value(), beyondDouble);

    const FilterProperty two(QStringLiteral("two"), FilterProperty::Double, 2.0);
    const FilterProperty twoBack = readBack(two);
    EXPECT_EQ(twoBack.type(), FilterProperty::Double);
    EXPECT_DOUBLE_EQ(twoBack.doubleValue(), 2.0);

    const FilterProperty text(QStringLiteral("t"), FilterProperty::String, QStringLiteral("a b"));
    EXPECT_EQ(readBack(text).stringValue(), QStringLiteral("a b"));
}

TEST(FilterPropertyTest, MistypedJsonKeysGiveDefaults)
{
    const FilterProperty fromBool(QJsonObject{{"value", true}, {"value_type", 1}, {"name", "f"}});
    EXPECT_TRUE(fromBool.boolValue());
    EXPECT_EQ(fromBool.int64Value(), 1);

    const FilterProperty textType(QJsonObject{{"value", 1}, {"value_type", "1"}, {"name", 3}});
    EXPECT_EQ(textType.type(), 0);
    EXPECT_TRUE(textType.name().isEmpty());
    EXPECT_TRUE(textType.hasValue());
}

TEST(FilterPropertyTest, CopyIsIndependent)
{
    FilterProperty original(QStringLiteral("p"), FilterProperty::Int64, 1);
    FilterProperty copy(original);
    copy.setInt64(5);
    EXPECT_EQ(original.int64Value(), 1);
    EXPECT_EQ(copy.int64Value(), 5);
}

} // namespace
