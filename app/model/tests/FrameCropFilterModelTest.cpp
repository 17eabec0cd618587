#include "FrameCropFilterModel.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <locale>

namespace {

// A number format with a decimal comma, as some users' locales have.
class CommaDecimal : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
};

TEST(FrameCropParameterTest, TranslateTextUsesAPointWhateverTheLocale)
{
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const struct {
        std::pair<double, double> translate;
        const char *text;
    } cases[] = {{{0.5, -0.25}, "0.5 -0.25"}, {{0, 0}, "0 0"}, {{1e-7, 0}, "1e-07 0"}, {{1.234567, 2}, "1.23457 2"}};
    for (const auto &c : cases) {
        FrameCropParameter parameter;
        parameter.translate = c.translate;
        EXPECT_EQ(parameter.translateToString(), c.text);
    }
    FrameCropParameter parsed;
    parsed.fromTranslateString("0.5 -0.25");
    std::locale::global(previous);
    EXPECT_EQ(parsed.translate, std::make_pair(0.5, -0.25));
}

TEST(FrameCropParameterTest, TranslateNeedsTwoNumbers)
{
    const struct {
        const char *text;
        std::pair<double, double> expected;
    } cases[] = {{"", {0, 0}}, {"3", {0, 0}}, {"a b", {0, 0}}, {"1 2 3", {1, 2}}, {"  -1.5\t2e1", {-1.5, 20}}};
    for (const auto &c : cases) {
        FrameCropParameter parameter;
        parameter.translate = {9, 9};
        parameter.fromTranslateString(c.text);
        EXPECT_EQ(parameter.translate, c.expected) << c.text;
    }
}

TEST(FrameCropFilterModelTest, DefaultFilterCarriesThreeProperties)
{
    const FrameCropFilterModel crop;
    ASSERT_EQ(crop.params().size(), 3);
    EXPECT_EQ(crop.params().at(0)->name(), "aspect");
    EXPECT_EQ(crop.params().at(0)->type(), FilterProperty::Double);
    EXPECT_DOUBLE_EQ(crop.params().at(0)->doubleValue(), -1.0);
    EXPECT_EQ(crop.params().at(1)->stringValue(), "0 0");
    EXPECT_EQ(crop.params().at(2)->name(), "scale");
    const QJsonObject json = *crop.toJsonObject();
    EXPECT_EQ(json.value("translate"), QJsonValue("0 0"));
    EXPECT_EQ(json.value("aspect"), QJsonValue(-1));
    EXPECT_EQ(json.value("scale"), QJsonValue(1));
}

TEST(FrameCropFilterModelTest, SettersKeepParameterAndPropertiesInStep)
{
    FrameCropFilterModel crop;
    crop.setAspect(16.0 / 9.0);
    crop.setTranslate({0.1234567, -2});
    EXPECT_NEAR(crop.aspect(), 1.7778, 1e-4);
    EXPECT_EQ(crop.getProperty("aspect")->type(), FilterProperty::String);
    EXPECT_EQ(crop.getString("aspect"), "1.78");
    EXPECT_EQ(crop.getString("translate"), "0.123457 -2");

    const QJsonObject json = QJsonDocument::fromJson(QJsonDocument(*crop.toJsonObject()).toJson()).object();
    EXPECT_TRUE(json.value("aspect").isDouble());
    const FrameCropFilterModel back(json);
    EXPECT_EQ(back.translate(), std::make_pair(0.123457, -2.0));
    EXPECT_EQ(back.getProperty("aspect")->type(), FilterProperty::String);

    const std::unique_ptr<FilterModel> clone(back.clone());
    auto *cropClone = dynamic_cast<FrameCropFilterModel *>(clone.get());
    ASSERT_NE(cropClone, nullptr);
    cropClone->setScale(2.0);
    EXPECT_DOUBLE_EQ(back.scale(), 1.0);
    EXPECT_DOUBLE_EQ(cropClone->getDouble("scale", 0), 2.0);
}

TEST(FrameCropFilterModelTest, MissingTopLevelKeysReadAsZero)
{
    FrameCropFilterModel crop(FrameCropParameter{1.5, 2.0, {0.5, 0.5}});
    QJsonObject json = *crop.toJsonObject();
    json.remove("aspect");
    json.remove("scale");
    const FrameCropFilterModel back(json);
    EXPECT_DOUBLE_EQ(back.aspect(), 0.0);
    EXPECT_DOUBLE_EQ(back.scale(), 0.0);
    EXPECT_DOUBLE_EQ(back.getDouble("aspect", 0), 1.5);
    EXPECT_DOUBLE_EQ(back.getDouble("scale", 0), 2.0);
}

} // namespace
