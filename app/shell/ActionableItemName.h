#pragma once

#include <QObject>
#include <QString>

// The object names of the QML items that the user guide and a few view models find at run time.
// QML sets each item's objectName from here and the C++ side looks the item up by the same
// name, so both sides always agree. The values never change.
class ActionableItemName : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mainPanel READ mainPanel CONSTANT)
    Q_PROPERTY(QString addMediaPanel READ addMediaPanel CONSTANT)
    Q_PROPERTY(QString addMediaButton READ addMediaButton CONSTANT)
    Q_PROPERTY(QString emptyTrack READ emptyTrack CONSTANT)
    Q_PROPERTY(QString videoItemTrack0Clip0 READ videoItemTrack0Clip0 CONSTANT)
    Q_PROPERTY(QString playerContainer READ playerContainer CONSTANT)
    Q_PROPERTY(QString mainPlayerControl READ mainPlayerControl CONSTANT)
    Q_PROPERTY(QString mainPlayerHeader READ mainPlayerHeader CONSTANT)
    Q_PROPERTY(QString appBarExportRectangle READ appBarExportRectangle CONSTANT)
    Q_PROPERTY(QString keyframeButton READ keyframeButton CONSTANT)
    Q_PROPERTY(QString playerContainerRoot READ playerContainerRoot CONSTANT)
    Q_PROPERTY(QString mediaSelectedPage READ mediaSelectedPage CONSTANT)
    Q_PROPERTY(QString playerController READ playerController CONSTANT)
    Q_PROPERTY(QString mediaListFirstItem READ mediaListFirstItem CONSTANT)
    Q_PROPERTY(QString filterListFirstItem READ filterListFirstItem CONSTANT)
    Q_PROPERTY(QString settingPanelTabView READ settingPanelTabView CONSTANT)
    Q_PROPERTY(QString addKf READ addKf CONSTANT)
    Q_PROPERTY(QString selectViewArea READ selectViewArea CONSTANT)
    Q_PROPERTY(QString trackToolsBar READ trackToolsBar CONSTANT)
    Q_PROPERTY(QString kfTransitionArea READ kfTransitionArea CONSTANT)
    Q_PROPERTY(QString tkFragmentRect READ tkFragmentRect CONSTANT)
    Q_PROPERTY(QString superSlowButton READ superSlowButton CONSTANT)
    Q_PROPERTY(QString trackToolsBarPreviewAxis READ trackToolsBarPreviewAxis CONSTANT)
    Q_PROPERTY(QString multitrackView READ multitrackView CONSTANT)
    Q_PROPERTY(QString trackdockFlickableArea READ trackdockFlickableArea CONSTANT)
    Q_PROPERTY(QString trackdockVideoFragment READ trackdockVideoFragment CONSTANT)
    Q_PROPERTY(QString trackdockAudioFragment READ trackdockAudioFragment CONSTANT)
    Q_PROPERTY(QString settingPanel READ settingPanel CONSTANT)
    Q_PROPERTY(QString exportConfirm READ exportConfirm CONSTANT)
    Q_PROPERTY(QString exportButtonEntracne READ exportButtonEntracne CONSTANT)
    Q_PROPERTY(QString cancelBtnForHomeViewConfirm READ cancelBtnForHomeViewConfirm CONSTANT)
    Q_PROPERTY(QString confirmBtnForHomeViewConfirm READ confirmBtnForHomeViewConfirm CONSTANT)
    Q_PROPERTY(QString cancelBtnForOther READ cancelBtnForOther CONSTANT)
    Q_PROPERTY(QString fileDialogForMediaImport READ fileDialogForMediaImport CONSTANT)
    Q_PROPERTY(QString gridViewForMediaImport READ gridViewForMediaImport CONSTANT)
    Q_PROPERTY(QString delegateItemForGridViewForMediaImport READ delegateItemForGridViewForMediaImport CONSTANT)
    Q_PROPERTY(QString trackDockContentForMultiTrack READ trackDockContentForMultiTrack CONSTANT)
    Q_PROPERTY(QString createProjectForHomeView READ createProjectForHomeView CONSTANT)
    Q_PROPERTY(QString homeViewConfirmView READ homeViewConfirmView CONSTANT)
    Q_PROPERTY(QString homeViewListView READ homeViewListView CONSTANT)
    Q_PROPERTY(QString delegateItemForHomeViewListView READ delegateItemForHomeViewListView CONSTANT)
    Q_PROPERTY(QString titleBarForFileTypeIcon READ titleBarForFileTypeIcon CONSTANT)
    Q_PROPERTY(QString titleBarForMusicTypeIcon READ titleBarForMusicTypeIcon CONSTANT)
    Q_PROPERTY(QString titleBarForFilterTypeIcon READ titleBarForFilterTypeIcon CONSTANT)
    Q_PROPERTY(QString titleBarForDashBoardTypeIcon READ titleBarForDashBoardTypeIcon CONSTANT)
    Q_PROPERTY(QString titleBarForTextTypeIcon READ titleBarForTextTypeIcon CONSTANT)
    Q_PROPERTY(QString fileContentListView READ fileContentListView CONSTANT)
    Q_PROPERTY(QString musicContentListView READ musicContentListView CONSTANT)
    Q_PROPERTY(QString filterContentListView READ filterContentListView CONSTANT)
    Q_PROPERTY(QString dashBoardContentListView READ dashBoardContentListView CONSTANT)
    Q_PROPERTY(QString textContentListView READ textContentListView CONSTANT)
    Q_PROPERTY(QString delegateItemForFileContentListView READ delegateItemForFileContentListView CONSTANT)
    Q_PROPERTY(QString delegateItemForMusicContentListView READ delegateItemForMusicContentListView CONSTANT)
    Q_PROPERTY(QString delegateItemForFilterContentListView READ delegateItemForFilterContentListView CONSTANT)
    Q_PROPERTY(QString delegateItemForDashBoardContentListView READ delegateItemForDashBoardContentListView CONSTANT)
    Q_PROPERTY(QString delegateItemForTextContentListView READ delegateItemForTextContentListView CONSTANT)
    Q_PROPERTY(QString trackingBtnForTrackToolsBar READ trackingBtnForTrackToolsBar CONSTANT)
    Q_PROPERTY(QString trackMaskPopupForTrackToolsBar READ trackMaskPopupForTrackToolsBar CONSTANT)
    Q_PROPERTY(QString trackRectLayer READ trackRectLayer CONSTANT)
    Q_PROPERTY(QString trackController READ trackController CONSTANT)
    Q_PROPERTY(QString trackStartButton READ trackStartButton CONSTANT)
    Q_PROPERTY(QString trackCancelButton READ trackCancelButton CONSTANT)
    Q_PROPERTY(QString materialPanel READ materialPanel CONSTANT)
    Q_PROPERTY(QString projectListView READ projectListView CONSTANT)
    Q_PROPERTY(QString delegateItemForProjectListView READ delegateItemForProjectListView CONSTANT)
    Q_PROPERTY(QString closeProject READ closeProject CONSTANT)
    Q_PROPERTY(QString dashBoardDataListView READ dashBoardDataListView CONSTANT)
    Q_PROPERTY(QString delegateItemForDashBoardDataList READ delegateItemForDashBoardDataList CONSTANT)
    Q_PROPERTY(QString dashboardSelectingPanel READ dashboardSelectingPanel CONSTANT)
    Q_PROPERTY(QString dasbBoardStackLayout READ dasbBoardStackLayout CONSTANT)
    Q_PROPERTY(QString dashBoardTabLoader READ dashBoardTabLoader CONSTANT)
    Q_PROPERTY(QString dashboardSettingPanel READ dashboardSettingPanel CONSTANT)
    Q_PROPERTY(QString dashBoardConfirmBtn READ dashBoardConfirmBtn CONSTANT)
    Q_PROPERTY(QString dashboardAdd READ dashboardAdd CONSTANT)
    Q_PROPERTY(QString sportsDataImportPopup READ sportsDataImportPopup CONSTANT)
    Q_PROPERTY(QString sportDataImportCancel READ sportDataImportCancel CONSTANT)
    Q_PROPERTY(QString storageWarnDialog READ storageWarnDialog CONSTANT)
    Q_PROPERTY(QString settingHeadListView READ settingHeadListView CONSTANT)
    Q_PROPERTY(QString delegateItemForSettingHeadListView READ delegateItemForSettingHeadListView CONSTANT)
    Q_PROPERTY(QString downloadForMusic READ downloadForMusic CONSTANT)
    Q_PROPERTY(QString downloadForFilter READ downloadForFilter CONSTANT)
    Q_PROPERTY(QString downloadIconForFilter READ downloadIconForFilter CONSTANT)
    Q_PROPERTY(QString runningProcessPopup READ runningProcessPopup CONSTANT)
    Q_PROPERTY(QString macTitleBarRowLayout READ macTitleBarRowLayout CONSTANT)
    Q_PROPERTY(QString closeApp READ closeApp CONSTANT)
    Q_PROPERTY(QString closeAppWindows READ closeAppWindows CONSTANT)
    Q_PROPERTY(QString overallGuide READ overallGuide CONSTANT)
    Q_PROPERTY(QString keyframeGuide READ keyframeGuide CONSTANT)
    Q_PROPERTY(QString trackingGuide READ trackingGuide CONSTANT)
    Q_PROPERTY(QString confirm READ confirm CONSTANT)
    Q_PROPERTY(QString cancel READ cancel CONSTANT)
    Q_PROPERTY(QString exit READ exit CONSTANT)
    Q_PROPERTY(QString productImproveSchemeCancel READ productImproveSchemeCancel CONSTANT)
    Q_PROPERTY(QString proxySuggestPopup READ proxySuggestPopup CONSTANT)
    Q_PROPERTY(QString mainStackLayout READ mainStackLayout CONSTANT)
    Q_PROPERTY(QString trackDockCutToRight READ trackDockCutToRight CONSTANT)
    Q_PROPERTY(QString multiTrackDataProvider READ multiTrackDataProvider CONSTANT)
    Q_PROPERTY(QString regionKeyframeGuide READ regionKeyframeGuide CONSTANT)
    Q_PROPERTY(QString viewingModeSelector READ viewingModeSelector CONSTANT)

public:
    explicit ActionableItemName(QObject *parent = nullptr);

    // The shared instance, created on first use and never destroyed.
    static ActionableItemName *instance();

    QString mainPanel() const;
    QString addMediaPanel() const;
    QString addMediaButton() const;
    QString emptyTrack() const;
    QString videoItemTrack0Clip0() const;
    QString playerContainer() const;
    QString mainPlayerControl() const;
    QString mainPlayerHeader() const;
    QString appBarExportRectangle() const;
    QString keyframeButton() const;
    QString playerContainerRoot() const;
    QString mediaSelectedPage() const;
    QString playerController() const;
    QString mediaListFirstItem() const;
    QString filterListFirstItem() const;
    QString settingPanelTabView() const;
    QString addKf() const;
    QString selectViewArea() const;
    QString trackToolsBar() const;
    QString kfTransitionArea() const;
    QString tkFragmentRect() const;
    QString superSlowButton() const;
    QString trackToolsBarPreviewAxis() const;
    QString multitrackView() const;
    QString trackdockFlickableArea() const;
    QString trackdockVideoFragment() const;
    QString trackdockAudioFragment() const;
    QString settingPanel() const;
    QString exportConfirm() const;
    QString exportButtonEntracne() const;
    QString cancelBtnForHomeViewConfirm() const;
    QString confirmBtnForHomeViewConfirm() const;
    QString cancelBtnForOther() const;
    QString fileDialogForMediaImport() const;
    QString gridViewForMediaImport() const;
    QString delegateItemForGridViewForMediaImport() const;
    QString trackDockContentForMultiTrack() const;
    QString createProjectForHomeView() const;
    QString homeViewConfirmView() const;
    QString homeViewListView() const;
    QString delegateItemForHomeViewListView() const;
    QString titleBarForFileTypeIcon() const;
    QString titleBarForMusicTypeIcon() const;
    QString titleBarForFilterTypeIcon() const;
    QString titleBarForDashBoardTypeIcon() const;
    QString titleBarForTextTypeIcon() const;
    QString fileContentListView() const;
    QString musicContentListView() const;
    QString filterContentListView() const;
    QString dashBoardContentListView() const;
    QString textContentListView() const;
    QString delegateItemForFileContentListView() const;
    QString delegateItemForMusicContentListView() const;
    QString delegateItemForFilterContentListView() const;
    QString delegateItemForDashBoardContentListView() const;
    QString delegateItemForTextContentListView() const;
    QString trackingBtnForTrackToolsBar() const;
    QString trackMaskPopupForTrackToolsBar() const;
    QString trackRectLayer() const;
    QString trackController() const;
    QString trackStartButton() const;
    QString trackCancelButton() const;
    QString materialPanel() const;
    QString projectListView() const;
    QString delegateItemForProjectListView() const;
    QString closeProject() const;
    QString dashBoardDataListView() const;
    QString delegateItemForDashBoardDataList() const;
    QString dashboardSelectingPanel() const;
    QString dasbBoardStackLayout() const;
    QString dashBoardTabLoader() const;
    QString dashboardSettingPanel() const;
    QString dashBoardConfirmBtn() const;
    QString dashboardAdd() const;
    QString sportsDataImportPopup() const;
    QString sportDataImportCancel() const;
    QString storageWarnDialog() const;
    QString settingHeadListView() const;
    QString delegateItemForSettingHeadListView() const;
    QString downloadForMusic() const;
    QString downloadForFilter() const;
    QString downloadIconForFilter() const;
    QString runningProcessPopup() const;
    QString macTitleBarRowLayout() const;
    QString closeApp() const;
    QString closeAppWindows() const;
    QString overallGuide() const;
    QString keyframeGuide() const;
    QString trackingGuide() const;
    QString confirm() const;
    QString cancel() const;
    QString exit() const;
    QString productImproveSchemeCancel() const;
    QString proxySuggestPopup() const;
    QString mainStackLayout() const;
    QString trackDockCutToRight() const;
    QString multiTrackDataProvider() const;
    QString regionKeyframeGuide() const;
    QString viewingModeSelector() const;
};
