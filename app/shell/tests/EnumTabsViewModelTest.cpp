#include "DeviceMediaCategoryViewModel.h"
#include "DeviceMediaTypeCategoryViewModel.h"
#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>

namespace {

using Type = DeviceMediaTypeCategory::Type;

// Records every notification of a media-type view model, in the order they arrive.
class EnumTabsViewModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testing_support::ensureGuiApplication(); }

    void SetUp() override
    {
        QObject::connect(&m_model, &EnumTabsViewModelProtocol::selectedIndexChanged, &m_model,
                         [this] { m_events.append(QStringLiteral("index %1").arg(m_model.selectedIndex())); });
        QObject::connect(&m_model, &EnumTabsViewModelProtocol::selectedEnumValueChanged, &m_model,
                         [this] { m_events.append(QStringLiteral("value %1").arg(m_model.selectedEnumValue())); });
        m_handle = m_model.enumValueObservable().registerListener([this](const Type &previous, const Type &current) {
            m_events.append(QStringLiteral("observed %1->%2").arg(previous).arg(current));
        });
    }

    DeviceMediaTypeCategoryViewModel m_model;
    QStringList m_events;
    Observable<Type>::Handle m_handle;
};

TEST_F(EnumTabsViewModelTest, StartsOnTheFirstTabWithoutAnyNotification)
{
    EXPECT_EQ(m_model.selectedIndex(), 0);
    EXPECT_EQ(m_model.selectedEnumValue(), DeviceMediaTypeCategory::None);
    ASSERT_EQ(m_model.tabItems().size(), 3);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(EnumTabsViewModelTest, SelectingATabTellsTheValueListenersFirstThenIndexThenValue)
{
    m_model.setSelectedIndex(1);
    EXPECT_EQ(m_model.selectedEnumValue(), DeviceMediaTypeCategory::Video);
    EXPECT_EQ(m_events,
              (QStringList{QStringLiteral("observed 0->1"), QStringLiteral("index 1"), QStringLiteral("value 1")}));
}

TEST_F(EnumTabsViewModelTest, OutOfRangeOrUnchangedIndexChangesNothing)
{
    for (const int index : {0, -1, 3, 100}) {
        m_model.setSelectedIndex(index);
        EXPECT_EQ(m_model.selectedIndex(), 0) << index;
    }
    EXPECT_EQ(m_model.selectedEnumValue(), DeviceMediaTypeCategory::None);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(EnumTabsViewModelTest, SelectByEnumValueNotifiesOnlyWhenAsked)
{
    m_model.selectByEnumValue(DeviceMediaTypeCategory::Image, false);
    EXPECT_EQ(m_model.selectedIndex(), 2);
    EXPECT_EQ(m_model.selectedEnumValue(), DeviceMediaTypeCategory::Image);
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("observed 0->2")}));

    m_events.clear();
    m_model.selectByEnumValue(DeviceMediaTypeCategory::Video, true);
    EXPECT_EQ(m_events,
              (QStringList{QStringLiteral("observed 2->1"), QStringLiteral("index 1"), QStringLiteral("value 1")}));

    m_events.clear();
    // 3 lies in the enumeration's range but no tab stands for it.
    m_model.selectByEnumValue(static_cast<Type>(3), true);
    EXPECT_EQ(m_model.selectedIndex(), 1);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(EnumTabsViewModelTest, RefreshKeepsTheSelectionAndSkipsNullTabs)
{
    m_model.setSelectedIndex(2);
    m_events.clear();
    int tabSignals = 0;
    QObject::connect(&m_model, &EnumTabsViewModelProtocol::tabItemsChanged, &m_model, [&] { ++tabSignals; });

    auto *video = new EnumTabItemConfig(QStringLiteral("video"));
    const QPointer<EnumTabItemConfig> guard(video);
    m_model.refreshTabItems({{nullptr, DeviceMediaTypeCategory::None}, {video, DeviceMediaTypeCategory::Video}});

    EXPECT_EQ(tabSignals, 1);
    EXPECT_EQ(m_model.tabItems(), QList<EnumTabItemConfig *>{video});
    EXPECT_EQ(video->parent(), &m_model);
    EXPECT_EQ(m_model.selectedIndex(), 2);
    EXPECT_EQ(m_model.selectedEnumValue(), DeviceMediaTypeCategory::Image);
    EXPECT_TRUE(m_events.isEmpty());
    // The null tab still counts as a tab position.
    m_model.setSelectedIndex(1);
    EXPECT_EQ(m_model.selectedEnumValue(), DeviceMediaTypeCategory::Video);
}

TEST(EnumTabItemConfigTest, RedDotNotifiesOnlyChanges)
{
    EnumTabItemConfig item;
    int changes = 0;
    QObject::connect(&item, &EnumTabItemConfig::redDotChanged, [&] { ++changes; });
    item.setRedDot(false);
    item.setRedDot(true);
    item.setRedDot(true);
    item.setRedDot(false);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(item.redDot());
}

TEST(EnumTabItemConfigTest, DefaultsAndTheTwoDeviceStyles)
{
    testing_support::ensureGuiApplication();
    const EnumTabItemConfig plain;
    EXPECT_EQ(plain.font().family(), QStringLiteral("PingFang SC"));
    EXPECT_EQ(plain.font().pointSize(), 14);
    EXPECT_EQ(plain.font().weight(), 500);
    EXPECT_EQ(plain.selectedTextColor(), QColor(Qt::white));
    EXPECT_EQ(plain.unselectedBorderColor(), QColor(Qt::black));
    EXPECT_EQ(plain.selectedBorderRadius(), 4);
    EXPECT_EQ(plain.unselectedBorderWidth(), 1);

    const DeviceMediaCategoryViewModel category;
    const QList<EnumTabItemConfig *> categoryTabs = category.tabItems();
    ASSERT_EQ(categoryTabs.size(), 2);
    EXPECT_EQ(categoryTabs[0]->name(), QStringLiteral("vqedit_home_original"));
    EXPECT_EQ(categoryTabs[1]->name(), QStringLiteral("vqedit_home_highlight"));
    EXPECT_EQ(categoryTabs[0]->font().pixelSize(), 16);
    EXPECT_EQ(categoryTabs[0]->selectedTextColor(), QColor(QStringLiteral("#EEEEEE")));
    EXPECT_EQ(categoryTabs[0]->selectedBackgroundColor().alpha(), 0);
    EXPECT_EQ(categoryTabs[0]->unselectedBorderWidth(), 0);

    const DeviceMediaTypeCategoryViewModel type;
    const QList<EnumTabItemConfig *> typeTabs = type.tabItems();
    ASSERT_EQ(typeTabs.size(), 3);
    EXPECT_EQ(typeTabs[2]->name(), QStringLiteral("vqedit_media_filter_image"));
    EXPECT_EQ(typeTabs[0]->font().pixelSize(), 12);
    EXPECT_EQ(typeTabs[0]->font().weight(), 500);
    EXPECT_EQ(typeTabs[0]->selectedTextColor(), QColor(QStringLiteral("#141414")));
    EXPECT_EQ(typeTabs[0]->unselectedBorderColor(), QColor(QStringLiteral("#444444")));
    EXPECT_EQ(typeTabs[0]->unselectedHoveredBorderColor(), QColor(QStringLiteral("#666666")));
    EXPECT_EQ(typeTabs[0]->unselectedBorderWidth(), 1);
    EXPECT_EQ(typeTabs[0]->selectedBorderRadius(), 88);
}

} // namespace
