#include "ActionableItemName.h"

#include <gtest/gtest.h>

#include <QMetaProperty>

namespace {

struct ItemName
{
    const char *property;
    const char *value;
};

const ItemName kNames[] = {{"mainPanel", "mainPanel"},
                           {"addMediaPanel", "addMediaPanel"},
                           {"addMediaButton", "addBtn"},
                           {"emptyTrack", "emptyTrack"},
                           {"videoItemTrack0Clip0", "videoItem_track_0_clip_0"},
                           {"playerContainer", "player_container"},
                           {"mainPlayerControl", "mainPlayerControl"},
                           {"mainPlayerHeader", "mainPlayerHeader"},
                           {"appBarExportRectangle", "appBar_exportRectangle"},
                           {"keyframeButton", "keyframeButton"},
                           {"playerContainerRoot", "playerContainerRoot"},
                           {"mediaSelectedPage", "mediaSelectedPage"},
                           {"playerController", "playerController"},
                           {"mediaListFirstItem", "mediaListFirstItem"},
                           {"filterListFirstItem", "filterListFirstItem"},
                           {"settingPanelTabView", "settingPanelTabView"},
                           {"addKf", "addKf"},
                           {"selectViewArea", "selectViewArea"},
                           {"trackToolsBar", "trackToolsBar"},
                           {"kfTransitionArea", "kfTransitionArea"},
                           {"tkFragmentRect", "tkFragmentRect"},
                           {"superSlowButton", "superSlowButton"},
                           {"trackToolsBarPreviewAxis", "trackToolsBarPreviewAxis"},
                           {"multitrackView", "multitrackView"},
                           {"trackdockFlickableArea", "trackdockFlickableArea"},
                           {"trackdockVideoFragment", "trackdockVideoFragment"},
                           {"trackdockAudioFragment", "trackdockAudioFragment"},
                           {"settingPanel", "globalSettingPanel"},
                           {"exportConfirm", "globalExportConfirm"},
                           {"exportButtonEntracne", "globalExportButtonEntrance"},
                           {"cancelBtnForHomeViewConfirm", "cancelBtnForHomeViewConfirm"},
                           {"confirmBtnForHomeViewConfirm", "confirmBtnForHomeViewConfirm"},
                           {"cancelBtnForOther", "cancelBtnForOther"},
                           {"fileDialogForMediaImport", "globalFileDialog"},
                           {"gridViewForMediaImport", "globalGridView"},
                           {"delegateItemForGridViewForMediaImport", "delegateItem"},
                           {"trackDockContentForMultiTrack", "globalTrackDockContent"},
                           {"createProjectForHomeView", "globalCreateProject"},
                           {"homeViewConfirmView", "homeViewConfirmView"},
                           {"homeViewListView", "homeViewListView"},
                           {"delegateItemForHomeViewListView", "delegateItemForHomeViewListView"},
                           {"titleBarForFileTypeIcon", "titleBarForFileTypeIcon"},
                           {"titleBarForMusicTypeIcon", "titleBarForMusicTypeIcon"},
                           {"titleBarForFilterTypeIcon", "titleBarForFilterTypeIcon"},
                           {"titleBarForDashBoardTypeIcon", "titleBarForDashBoardTypeIcon"},
                           {"titleBarForTextTypeIcon", "titleBarForTextTypeIcon"},
                           {"fileContentListView", "fileContentListView"},
                           {"musicContentListView", "musicContentListView"},
                           {"filterContentListView", "filterContentListView"},
                           {"dashBoardContentListView", "dashBoardContentListView"},
                           {"textContentListView", "textContentListView"},
                           {"delegateItemForFileContentListView", "delegateItemForFileContentListView"},
                           {"delegateItemForMusicContentListView", "delegateItemForMusicContentListView"},
                           {"delegateItemForFilterContentListView", "delegateItemForFilterContentListView"},
                           {"delegateItemForDashBoardContentListView", "delegateItemForDashBoardContentListView"},
                           {"delegateItemForTextContentListView", "delegateItemForTextContentListView"},
                           {"trackingBtnForTrackToolsBar", "trackingBtnForTrackToolsBar"},
                           {"trackMaskPopupForTrackToolsBar", "trackMaskPopupForTrackToolsBar"},
                           {"trackRectLayer", "trackRectLayer"},
                           {"trackController", "trackController"},
                           {"trackStartButton", "trackStartButton"},
                           {"trackCancelButton", "trackCancelButton"},
                           {"materialPanel", "materialPanel"},
                           {"projectListView", "projectListView"},
                           {"delegateItemForProjectListView", "delegateItemForProjectListView"},
                           {"closeProject", "closeProject"},
                           {"dashBoardDataListView", "dashBoardDataListView"},
                           {"delegateItemForDashBoardDataList", "delegateItemForDashBoardDataList"},
                           {"dashboardSelectingPanel", "dashboardSelectingPanel"},
                           {"dasbBoardStackLayout", "dasbBoardStackLayout"},
                           {"dashBoardTabLoader", "dashBoardTabLoader"},
                           {"dashboardSettingPanel", "dashboardSettingPanel"},
                           {"dashBoardConfirmBtn", "dashBoardConfirmBtn"},
                           {"dashboardAdd", "dashboardAdd"},
                           {"sportsDataImportPopup", "sportsDataImportPopup"},
                           {"sportDataImportCancel", "sportDataImportCancel"},
                           {"storageWarnDialog", "storageWarnDialog"},
                           {"settingHeadListView", "settingHeadListView"},
                           {"delegateItemForSettingHeadListView", "delegateItemForSettingHeadListView"},
                           {"downloadForMusic", "downloadForMusic"},
                           {"downloadForFilter", "downloadForFilter"},
                           {"downloadIconForFilter", "downloadIconForFilter"},
                           {"runningProcessPopup", "runningProcessPopup"},
                           {"macTitleBarRowLayout", "macTitleBarRowLayout"},
                           {"closeApp", "closeApp"},
                           {"closeAppWindows", "closeAppWindows"},
                           {"overallGuide", "overallGuide"},
                           {"keyframeGuide", "keyframeGuide"},
                           {"trackingGuide", "trackingGuide"},
                           {"confirm", "confirm"},
                           {"cancel", "cancel"},
                           {"exit", "exit"},
                           {"productImproveSchemeCancel", "productImproveSchemeCancel"},
                           {"proxySuggestPopup", "proxySuggestPopup"},
                           {"mainStackLayout", "mainStackLayout"},
                           {"trackDockCutToRight", "trackDockCutToRight"},
                           {"multiTrackDataProvider", "multiTrackDataProvider"},
                           {"regionKeyframeGuide", "regionKeyframeGuide"},
                           {"viewingModeSelector", "viewingModeSelector"}};

TEST(ActionableItemNameTest, EveryPropertyIsAConstantObjectName)
{
    const ActionableItemName *names = ActionableItemName::instance();
    const QMetaObject *meta = names->metaObject();
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), int(std::size(kNames)));
    for (int i = 0; i < int(std::size(kNames)); ++i) {
        const QMetaProperty property = meta->property(meta->propertyOffset() + i);
        EXPECT_STREQ(property.name(), kNames[i].property) << "declaration order at " << i;
        EXPECT_TRUE(property.isConstant()) << kNames[i].property;
        EXPECT_FALSE(property.hasNotifySignal()) << kNames[i].property;
        EXPECT_EQ(property.read(names).toString(), QString::fromLatin1(kNames[i].value)) << kNames[i].property;
    }
    EXPECT_EQ(meta->methodCount(), meta->methodOffset());
}

TEST(ActionableItemNameTest, GettersAgreeWithTheProperties)
{
    const ActionableItemName *names = ActionableItemName::instance();
    EXPECT_EQ(names->addMediaButton(), QStringLiteral("addBtn"));
    EXPECT_EQ(names->exportButtonEntracne(), QStringLiteral("globalExportButtonEntrance"));
    EXPECT_EQ(names->multitrackView(), QStringLiteral("multitrackView"));
    EXPECT_EQ(names->trackToolsBarPreviewAxis(), QStringLiteral("trackToolsBarPreviewAxis"));
    EXPECT_EQ(ActionableItemName::instance(), names);
}

} // namespace
