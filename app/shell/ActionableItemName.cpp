#include "ActionableItemName.h"

#include <mutex>

ActionableItemName::ActionableItemName(QObject *parent)
    : QObject(parent)
{
}

ActionableItemName *ActionableItemName::instance()
{
    static std::once_flag once;
    static ActionableItemName *shared = nullptr;
    std::call_once(once, [] { shared = new ActionableItemName(); });
    return shared;
}

QString ActionableItemName::mainPanel() const
{
    return QStringLiteral("mainPanel");
}

QString ActionableItemName::addMediaPanel() const
{
    return QStringLiteral("addMediaPanel");
}

QString ActionableItemName::addMediaButton() const
{
    return QStringLiteral("addBtn");
}

QString ActionableItemName::emptyTrack() const
{
    return QStringLiteral("emptyTrack");
}

QString ActionableItemName::videoItemTrack0Clip0() const
{
    return QStringLiteral("videoItem_track_0_clip_0");
}

QString ActionableItemName::playerContainer() const
{
    return QStringLiteral("player_container");
}

QString ActionableItemName::mainPlayerControl() const
{
    return QStringLiteral("mainPlayerControl");
}

QString ActionableItemName::mainPlayerHeader() const
{
    return QStringLiteral("mainPlayerHeader");
}

QString ActionableItemName::appBarExportRectangle() const
{
    return QStringLiteral("appBar_exportRectangle");
}

QString ActionableItemName::keyframeButton() const
{
    return QStringLiteral("keyframeButton");
}

QString ActionableItemName::playerContainerRoot() const
{
    return QStringLiteral("playerContainerRoot");
}

QString ActionableItemName::mediaSelectedPage() const
{
    return QStringLiteral("mediaSelectedPage");
}

QString ActionableItemName::playerController() const
{
    return QStringLiteral("playerController");
}

QString ActionableItemName::mediaListFirstItem() const
{
    return QStringLiteral("mediaListFirstItem");
}

QString ActionableItemName::filterListFirstItem() const
{
    return QStringLiteral("filterListFirstItem");
}

QString ActionableItemName::settingPanelTabView() const
{
    return QStringLiteral("settingPanelTabView");
}

QString ActionableItemName::addKf() const
{
    return QStringLiteral("addKf");
}

QString ActionableItemName::selectViewArea() const
{
    return QStringLiteral("selectViewArea");
}

QString ActionableItemName::trackToolsBar() const
{
    return QStringLiteral("trackToolsBar");
}

QString ActionableItemName::kfTransitionArea() const
{
    return QStringLiteral("kfTransitionArea");
}

QString ActionableItemName::tkFragmentRect() const
{
    return QStringLiteral("tkFragmentRect");
}

QString ActionableItemName::superSlowButton() const
{
    return QStringLiteral("superSlowButton");
}

QString ActionableItemName::trackToolsBarPreviewAxis() const
{
    return QStringLiteral("trackToolsBarPreviewAxis");
}

QString ActionableItemName::multitrackView() const
{
    return QStringLiteral("multitrackView");
}

QString ActionableItemName::trackdockFlickableArea() const
{
    return QStringLiteral("trackdockFlickableArea");
}

QString ActionableItemName::trackdockVideoFragment() const
{
    return QStringLiteral("trackdockVideoFragment");
}

QString ActionableItemName::trackdockAudioFragment() const
{
    return QStringLiteral("trackdockAudioFragment");
}

QString ActionableItemName::settingPanel() const
{
    return QStringLiteral("globalSettingPanel");
}

QString ActionableItemName::exportConfirm() const
{
    return QStringLiteral("globalExportConfirm");
}

QString ActionableItemName::exportButtonEntracne() const
{
    return QStringLiteral("globalExportButtonEntrance");
}

QString ActionableItemName::cancelBtnForHomeViewConfirm() const
{
    return QStringLiteral("cancelBtnForHomeViewConfirm");
}

QString ActionableItemName::confirmBtnForHomeViewConfirm() const
{
    return QStringLiteral("confirmBtnForHomeViewConfirm");
}

QString ActionableItemName::cancelBtnForOther() const
{
    return QStringLiteral("cancelBtnForOther");
}

QString ActionableItemName::fileDialogForMediaImport() const
{
    return QStringLiteral("globalFileDialog");
}

QString ActionableItemName::gridViewForMediaImport() const
{
    return QStringLiteral("globalGridView");
}

QString ActionableItemName::delegateItemForGridViewForMediaImport() const
{
    return QStringLiteral("delegateItem");
}

QString ActionableItemName::trackDockContentForMultiTrack() const
{
    return QStringLiteral("globalTrackDockContent");
}

QString ActionableItemName::createProjectForHomeView() const
{
    return QStringLiteral("globalCreateProject");
}

QString ActionableItemName::homeViewConfirmView() const
{
    return QStringLiteral("homeViewConfirmView");
}

QString ActionableItemName::homeViewListView() const
{
    return QStringLiteral("homeViewListView");
}

QString ActionableItemName::delegateItemForHomeViewListView() const
{
    return QStringLiteral("delegateItemForHomeViewListView");
}

QString ActionableItemName::titleBarForFileTypeIcon() const
{
    return QStringLiteral("titleBarForFileTypeIcon");
}

QString ActionableItemName::titleBarForMusicTypeIcon() const
{
    return QStringLiteral("titleBarForMusicTypeIcon");
}

QString ActionableItemName::titleBarForFilterTypeIcon() const
{
    return QStringLiteral("titleBarForFilterTypeIcon");
}

QString ActionableItemName::titleBarForDashBoardTypeIcon() const
{
    return QStringLiteral("titleBarForDashBoardTypeIcon");
}

QString ActionableItemName::titleBarForTextTypeIcon() const
{
    return QStringLiteral("titleBarForTextTypeIcon");
}

QString ActionableItemName::fileContentListView() const
{
    return QStringLiteral("fileContentListView");
}

QString ActionableItemName::musicContentListView() const
{
    return QStringLiteral("musicContentListView");
}

QString ActionableItemName::filterContentListView() const
{
    return QStringLiteral("filterContentListView");
}

QString ActionableItemName::dashBoardContentListView() const
{
    return QStringLiteral("dashBoardContentListView");
}

QString ActionableItemName::textContentListView() const
{
    return QStringLiteral("textContentListView");
}

QString ActionableItemName::delegateItemForFileContentListView() const
{
    return QStringLiteral("delegateItemForFileContentListView");
}

QString ActionableItemName::delegateItemForMusicContentListView() const
{
    return QStringLiteral("delegateItemForMusicContentListView");
}

QString ActionableItemName::delegateItemForFilterContentListView() const
{
    return QStringLiteral("delegateItemForFilterContentListView");
}

QString ActionableItemName::delegateItemForDashBoardContentListView() const
{
    return QStringLiteral("delegateItemForDashBoardContentListView");
}

QString ActionableItemName::delegateItemForTextContentListView() const
{
    return QStringLiteral("delegateItemForTextContentListView");
}

QString ActionableItemName::trackingBtnForTrackToolsBar() const
{
    return QStringLiteral("trackingBtnForTrackToolsBar");
}

QString ActionableItemName::trackMaskPopupForTrackToolsBar() const
{
    return QStringLiteral("trackMaskPopupForTrackToolsBar");
}

QString ActionableItemName::trackRectLayer() const
{
    return QStringLiteral("trackRectLayer");
}

QString ActionableItemName::trackController() const
{
    return QStringLiteral("trackController");
}

QString ActionableItemName::trackStartButton() const
{
    return QStringLiteral("trackStartButton");
}

QString ActionableItemName::trackCancelButton() const
{
    return QStringLiteral("trackCancelButton");
}

QString ActionableItemName::materialPanel() const
{
    return QStringLiteral("materialPanel");
}

QString ActionableItemName::projectListView() const
{
    return QStringLiteral("projectListView");
}

QString ActionableItemName::delegateItemForProjectListView() const
{
    return QStringLiteral("delegateItemForProjectListView");
}

QString ActionableItemName::closeProject() const
{
    return QStringLiteral("closeProject");
}

QString ActionableItemName::dashBoardDataListView() const
{
    return QStringLiteral("dashBoardDataListView");
}

QString ActionableItemName::delegateItemForDashBoardDataList() const
{
    return QStringLiteral("delegateItemForDashBoardDataList");
}

QString ActionableItemName::dashboardSelectingPanel() const
{
    return QStringLiteral("dashboardSelectingPanel");
}

QString ActionableItemName::dasbBoardStackLayout() const
{
    return QStringLiteral("dasbBoardStackLayout");
}

QString ActionableItemName::dashBoardTabLoader() const
{
    return QStringLiteral("dashBoardTabLoader");
}

QString ActionableItemName::dashboardSettingPanel() const
{
    return QStringLiteral("dashboardSettingPanel");
}

QString ActionableItemName::dashBoardConfirmBtn() const
{
    return QStringLiteral("dashBoardConfirmBtn");
}

QString ActionableItemName::dashboardAdd() const
{
    return QStringLiteral("dashboardAdd");
}

QString ActionableItemName::sportsDataImportPopup() const
{
    return QStringLiteral("sportsDataImportPopup");
}

QString ActionableItemName::sportDataImportCancel() const
{
    return QStringLiteral("sportDataImportCancel");
}

QString ActionableItemName::storageWarnDialog() const
{
    return QStringLiteral("storageWarnDialog");
}

QString ActionableItemName::settingHeadListView() const
{
    return QStringLiteral("settingHeadListView");
}

QString ActionableItemName::delegateItemForSettingHeadListView() const
{
    return QStringLiteral("delegateItemForSettingHeadListView");
}

QString ActionableItemName::downloadForMusic() const
{
    return QStringLiteral("downloadForMusic");
}

QString ActionableItemName::downloadForFilter() const
{
    return QStringLiteral("downloadForFilter");
}

QString ActionableItemName::downloadIconForFilter() const
{
    return QStringLiteral("downloadIconForFilter");
}

QString ActionableItemName::runningProcessPopup() const
{
    return QStringLiteral("runningProcessPopup");
}

QString ActionableItemName::macTitleBarRowLayout() const
{
    return QStringLiteral("macTitleBarRowLayout");
}

QString ActionableItemName::closeApp() const
{
    return QStringLiteral("closeApp");
}

QString ActionableItemName::closeAppWindows() const
{
    return QStringLiteral("closeAppWindows");
}

QString ActionableItemName::overallGuide() const
{
    return QStringLiteral("overallGuide");
}

QString ActionableItemName::keyframeGuide() const
{
    return QStringLiteral("keyframeGuide");
}

QString ActionableItemName::trackingGuide() const
{
    return QStringLiteral("trackingGuide");
}

QString ActionableItemName::confirm() const
{
    return QStringLiteral("confirm");
}

QString ActionableItemName::cancel() const
{
    return QStringLiteral("cancel");
}

QString ActionableItemName::exit() const
{
    return QStringLiteral("exit");
}

QString ActionableItemName::productImproveSchemeCancel() const
{
    return QStringLiteral("productImproveSchemeCancel");
}

QString ActionableItemName::proxySuggestPopup() const
{
    return QStringLiteral("proxySuggestPopup");
}

QString ActionableItemName::mainStackLayout() const
{
    return QStringLiteral("mainStackLayout");
}

QString ActionableItemName::trackDockCutToRight() const
{
    return QStringLiteral("trackDockCutToRight");
}

QString ActionableItemName::multiTrackDataProvider() const
{
    return QStringLiteral("multiTrackDataProvider");
}

QString ActionableItemName::regionKeyframeGuide() const
{
    return QStringLiteral("regionKeyframeGuide");
}

QString ActionableItemName::viewingModeSelector() const
{
    return QStringLiteral("viewingModeSelector");
}
