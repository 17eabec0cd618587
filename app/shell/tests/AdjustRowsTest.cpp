#include "BrightnessFilterAdjust.h"
#include "ColorsFilterAdjust.h"
#include "CustomTranslator.h"
#include "EffectFilterAdjust.h"
#include "FilterAdjustProperty.h"
#include "FilterModel.h"
#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <vector>

namespace {

struct ExpectedRow {
    const char *titleKey;
    const char *mltName;
    int style;
    const char *trackEventName;
};

// Without a translator installed, every title is its key.
void expectRows(const FilterAdjust &group, const std::vector<ExpectedRow> &expected)
{
    const QList<FilterAdjustProperty *> &rows = group.properties();
    ASSERT_EQ(rows.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const FilterAdjustProperty *row = rows.at(qsizetype(i));
        EXPECT_EQ(row->title(), QString::fromLatin1(expected[i].titleKey)) << i;
        EXPECT_EQ(row->mltName(), QString::fromLatin1(expected[i].mltName)) << i;
        EXPECT_EQ(row->style(), expected[i].style) << i;
        EXPECT_EQ(row->trackEventName(), QString::fromLatin1(expected[i].trackEventName)) << i;
        EXPECT_EQ(row->defaultValue(), 0) << i;
        EXPECT_EQ(row->parent(), nullptr) << i;
    }
}

TEST(AdjustRowsTest, EachGroupMakesItsRowsInOrder)
{
    testing_support::ensureGuiApplication();
    const BrightnessFilterAdjust light;
    EXPECT_EQ(light.title(), QStringLiteral("vqedit_panel_adjust_luminance"));
    expectRows(light, {
                          {"vqedit_panel_adjust_exposure", "exposure", 0, "exposure"},
                          {"vqedit_panel_adjust_brightness", "brightness", 0, "luminance"},
                          {"vqedit_panel_adjust_contrast", "contrast", 0, "contrast"},
                          {"vqedit_panel_adjust_highlights", "highlights", 0, "highlights"},
                          {"vqedit_panel_adjust_shadows", "shadows", 0, "shadows"},
                          {"vqedit_panel_adjust_whites", "white_point", 0, "whites"},
                          {"vqedit_panel_adjust_blacks", "black_point", 0, "blacks"},
                      });
    const ColorsFilterAdjust colour;
    EXPECT_EQ(colour.title(), QStringLiteral("vqedit_panel_adjust_color"));
    expectRows(colour, {
                           {"vqedit_panel_adjust_temperature", "color_temp", 1, "temperature"},
                           {"vqedit_panel_adjust_tint", "color_tint", 2, "tint"},
                           {"vqedit_panel_adjust_saturation", "hsi_saturation", 0, "saturation"},
                           {"vqedit_panel_adjust_vibrance", "vibrance", 0, "vibrance"},
                       });
    const EffectFilterAdjust effect;
    EXPECT_EQ(effect.title(), QStringLiteral("vqedit_panel_adjust_effect"));
    expectRows(effect, {
                           {"vqedit_panel_adjust_sharpness", "sharp_factor", 0, "sharpness"},
                           {"vqedit_panel_adjust_vignette", "mask_ratio", 0, "vignette"},
                       });
}

TEST(AdjustRowsTest, TitlesAreTheLanguageInUseWhenTheGroupIsMade)
{
    testing_support::ensureGuiApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{
                                 {QStringLiteral("vqedit_panel_adjust_effect"), QJsonObject{{QStringLiteral("ja"), QStringLiteral("効果")}}},
                                 {QStringLiteral("vqedit_panel_adjust_sharpness"), QJsonObject{{QStringLiteral("ja"), QStringLiteral("シャープ")}}},
                                 {QStringLiteral("vqedit_panel_adjust_vignette"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Vignette")}}},
                             })
                   .toJson());
    file.close();

    const EffectFilterAdjust before;
    CustomTranslator japanese(QStringLiteral("ja"), path);
    QCoreApplication::installTranslator(&japanese);
    const EffectFilterAdjust after;
    QCoreApplication::removeTranslator(&japanese);

    EXPECT_EQ(after.title(), QStringLiteral("効果"));
    EXPECT_EQ(after.properties().at(0)->title(), QStringLiteral("シャープ"));
    EXPECT_EQ(after.properties().at(1)->title(), QStringLiteral("Vignette"));
    // An existing group keeps its titles.
    EXPECT_EQ(before.title(), QStringLiteral("vqedit_panel_adjust_effect"));
}

// Records what its rows hand over.
class RecordingAdjust : public FilterAdjust
{
public:
    void updateDouble(double value, QString mltName, int step) override
    {
        values.push_back(value);
        names.push_back(mltName);
        steps.push_back(step);
    }

    std::vector<double> values;
    std::vector<QString> names;
    std::vector<int> steps;
};

TEST(FilterAdjustPropertyTest, ValuesShowAsWholePercentsClampedToTheScale)
{
    RecordingAdjust group;
    auto *row = new FilterAdjustProperty(&group, QStringLiteral("t"), QStringLiteral("exposure"), 0, 0, QString());
    EXPECT_EQ(row->value(), 0) << "no filter model";

    auto model = std::make_shared<FilterModel>();
    group.setFilterModelPtr(model);
    const std::pair<double, double> cases[] = {{0.257, 25}, {0.29, 28}, {-0.999, -99}, {1.7, 100}, {-3, -100}, {0, 0}};
    for (const auto &[stored, shown] : cases) {
        model->set(QStringLiteral("exposure"), stored);
        EXPECT_EQ(row->value(), shown) << stored;
    }
}

TEST(FilterAdjustPropertyTest, ChangesReachTheGroupScaledAndClamped)
{
    RecordingAdjust group;
    auto *row = new FilterAdjustProperty(&group, QStringLiteral("t"), QStringLiteral("contrast"), 0, 0, QString());
    row->updateDouble(150, 2);
    row->updateDouble(-0.5, 1);
    ASSERT_EQ(group.values.size(), 2u);
    EXPECT_DOUBLE_EQ(group.values[0], 1.0);
    EXPECT_DOUBLE_EQ(group.values[1], -0.005);
    EXPECT_EQ(group.names[0], QStringLiteral("contrast"));
    EXPECT_EQ(group.steps[0], 2);
    EXPECT_EQ(group.steps[1], 1);
}

TEST(FilterAdjustPropertyTest, OnlyTheFirstRowOfAKeyIsToldOfItsChange)
{
    RecordingAdjust group;
    auto *first = new FilterAdjustProperty(&group, QStringLiteral("a"), QStringLiteral("shared"), 0, 0, QString());
    auto *second = new FilterAdjustProperty(&group, QStringLiteral("b"), QStringLiteral("shared"), 0, 0, QString());
    int firstCount = 0;
    int secondCount = 0;
    int subTitleCount = 0;
    QObject::connect(first, &FilterAdjustProperty::valueChanged, [&firstCount] { ++firstCount; });
    QObject::connect(second, &FilterAdjustProperty::valueChanged, [&secondCount] { ++secondCount; });
    QObject::connect(&group, &FilterAdjust::subTitleChanged, [&subTitleCount] { ++subTitleCount; });

    group.emitValueChangedFor(QStringLiteral("shared"));
    EXPECT_EQ(firstCount, 1);
    EXPECT_EQ(secondCount, 0);

    // A new filter model refreshes every row and names the filter.
    auto model = std::make_shared<FilterModel>();
    model->set(QStringLiteral("_filterName"), QStringLiteral("Warm"));
    group.setFilterModelPtr(model);
    EXPECT_EQ(firstCount, 2);
    EXPECT_EQ(secondCount, 1);
    EXPECT_EQ(group.subTitle(), QStringLiteral("Warm"));
    group.setFilterModelPtr(nullptr);
    EXPECT_EQ(group.subTitle(), QString());
    EXPECT_EQ(subTitleCount, 2);
}

} // namespace
