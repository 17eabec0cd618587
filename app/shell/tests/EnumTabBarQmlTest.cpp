#include "DeviceMediaTypeCategoryViewModel.h"
#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

// The tab bar control of the program's QML shows one tab per item of a view model and follows
// its selection both ways.
TEST(EnumTabBarQmlTest, ShowsTheViewModelsTabsAndFollowsItsSelection)
{
    testing_support::ensureGuiApplication();
    QQmlEngine engine;
    QQmlComponent component(&engine,
                            QUrl::fromLocalFile(QStringLiteral(QELT_QML_SOURCE_DIR "/Controls/EnumTabBar.qml")));
    DeviceMediaTypeCategoryViewModel model;
    std::unique_ptr<QObject> bar(
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(bar, nullptr) << component.errorString().toStdString();

    QList<QQuickItem *> tabs;
    for (QQuickItem *child : qobject_cast<QQuickItem *>(bar.get())->childItems()) {
        if (child->property("modelData").isValid()) {
            tabs.append(child);
        }
    }
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_TRUE(tabs[0]->property("selected").toBool());
    EXPECT_EQ(tabs[2]->property("modelData").value<QObject *>(), model.tabItems().at(2));

    model.setSelectedIndex(2);
    EXPECT_FALSE(tabs[0]->property("selected").toBool());
    EXPECT_TRUE(tabs[2]->property("selected").toBool());
    EXPECT_EQ(tabs[2]->property("radius").toInt(), 88);
}

} // namespace
