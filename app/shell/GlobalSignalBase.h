#pragma once

#include "ClipLocation.h"
#include "GlobalSignalTypes.h"
#include "MediaType.h"
#include "OverlayTextControllerSignal.h"
#include "OverlayTextLayerSignal.h"
#include "OverlayTextSettingSignal.h"
#include "PanoramaConfig.h"
#include "TrackingFileInfo.h"
#include "VideoConfig.h"
#include "ZKDramaTractorType.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class QQmlApplicationEngine;
class QQuickItem;

// The application-wide signals through which subsystems that do not know each other, and the
// QML user interface, tell each other what happened. It has signals only: emitting one is the
// whole interface, and it keeps no value of any of them, so a listener that connects late does
// not see earlier emissions.
//
// Signal and parameter names are part of the interface with QML, whose handlers bind to them by
// name; that is why some keep their historical spelling. Trailing defaulted parameters may be
// left out by QML callers and then take the stated default.
//
// The bus belongs to the main thread. Signals may be emitted from any thread; listeners whose
// context object lives on the main thread then receive them queued, with the arguments copied.
class GlobalSignalBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OverlayTextLayerSignal *textLayerSignal READ textLayerSignal CONSTANT)
    Q_PROPERTY(OverlayTextSettingSignal *textSettingSignal READ textSettingSignal CONSTANT)
    Q_PROPERTY(OverlayTextControllerSignal *textControllerSignal READ textControllerSignal CONSTANT)

public:
    OverlayTextLayerSignal *textLayerSignal();
    OverlayTextSettingSignal *textSettingSignal();
    OverlayTextControllerSignal *textControllerSignal();

protected:
    GlobalSignalBase();

signals:
    // Developer tools
    void freezeByWaitLock();
    void freezeBySlowFunction();
    void mockExplicitOomCrash();
    void mockImplicitOomCrash();
    void testAsanHeapBufferOverflow();
    void testAsanStackBufferOverflow();
    void testAsanUseAfterFree();
    void testAsanDoubleFree();
    void testAsanGlobalBufferOverflow();
    void testAsanUseAfterScope();
    void startAutoTest(QQmlApplicationEngine *appEngine, bool enableAutoTest, const QStringList &importMediaFielPath);

    // Application life, windows and menus
    void editorQmlLoadCompleted();
    void appFirstUIShow();
    void mainQmlOnCompleted();
    void appDidWake();
    void appWillSleep();
    void quitApp(bool isExiting = false);
    void windowsMenuOpen(bool open);
    void restart();
    void enableMenuBar(bool enable);
    void setupLanguageMenu(bool enabled);
    void updateLanguageCode(const QString &code);
    void showGlobalMask();
    void hideGlobalMask();
    void addPopupQuantity();
    void reducePopupQuantity();
    void toast(const QString &msg, const QString &panelName = QString());
    void closeWindow();
    void openMessagePopup(const QString &title, const QString &text = QString());
    void switchToHome();
    void showNormalWindow();
    void showUserFeedback();
    void sendUserFeedback(const QString &type, const QString &description, const QString &contact);
    void locationNotify(bool success, const QString &location);
    void updateDiskAccessPermission();
    void copyFinish();

    // Performance, graphics driver and preview health
    void mayShowPerformanceHint(const QString &filePath);
    void openGpuGuideUrl();
    void openDriverUpdateConfirmMessagebox();
    void saveAllowGpuDriverUpdatePopUp(bool isAllow);
    void littleStutter(int count, int time);
    void seriousStutter(int count, int time);
    void openGpuDriverUpdatePopup(bool isConfirmDialog);
    void openGpuDriverUpdateSecondPopup();
    void minOpenGlVersion(const QString &minVersion);
    void gpuInfoStateChanged(bool isAmd);
    void textureReady();
    void previewStatusChanged(bool play, const QString &path);
    void consumerThreadStopping();
    void consumerThreadStart();

    // Preview player
    void previewFrame(qlonglong frame);
    void hoverPreview(bool open);
    void showPreviewWindow();
    void needPauseMediaPlayer();
    void playerProfileSizeChanged(bool isTracking = false);
    void enableHighResolution(bool enable);
    void showHoverPreviewChanged(bool showHover, bool isInTrackMouse);
    void requestConsumerRefresh();
    void syncUpdateCalled();
    void requestSync(bool isEnabled);
    void updatePlayerUiState(bool isFullScreen);
    void enablePlayerViewGesture(bool enable);
    void mediaSupportMultiAngle(bool support);
    void clearNdEffectInPause();
    void updateUndistorparamers(const std::vector<double> &paramers);

    // Projects and drafts
    void metaComplete();
    void saveDraft();
    void updateDraftData(int64_t seekPosition, int64_t scrollDistance, double scale);
    void resumeCommonDataWhenSwitchProject(int64_t seekPosition, int64_t scrollDistance, double scale);
    void projectClosed(qlonglong projectId);
    void projectPreparing(qlonglong projectId);
    void activedProjectChanged(qlonglong projectId);
    void switchProjectFinished();
    void projectDraftDBBroken(qlonglong draftId);
    void projectDraftConfigBroken(qlonglong draftId);
    void coverUpdated(qlonglong draftId);
    void manualLinkMedia(const QVariantList &tfInfoList = QVariantList());
    void producerWasUnattendedReplaced(int tractorType, int track, int clip);
    void projectNameChanged(int id);
    void draftDeleteConfirm(int index);
    void openDraftRecover();
    void selectDraftFile();
    void mediaChangedWhenCoverClick();
    void clickProxySuggestPopup();
    void soundMarkPromptRequired();

    // Media import and library
    void refreshMaterialView();
    void importMedia(const QList<QUrl> &urls, int operationType, bool needSwitchTab = true);
    void importSuccess(const QStringList &paths);
    void addToMediaTab(const QString &path, int targetTrack, int targetClip);
    void replaceMedia(const VideoSourceModelPtr &fragmentPtr, int targetTrack, int targetClip);
    void removeFileFromList(const QList<TrackingFileInfo> &removedFiles);
    void cleanSelectMediaPath();
    void panoramaPreviewAdjusted(const QString &adjustInfo);
    void mediaSelected(const QStringList &selectedPaths, const QList<bool> &mediaExists);
    void usedMediaPathsChanged();
    void importLocalFavoriteSource(const QUrl &source, bool isFavorite);
    void setImportOperationType(int operationType);
    void importMediaFile(const QVariant &paths);
    void updateMaterialDefaultViewingMode(const QString &path, const QString &md5, PanoramaConfig::ViewingMode viewingMode);

    // Devices and device preview window
    void devicePageEnableExportStateChanged(bool enableExport);
    void deviceSelected(const QString &deviceName);
    void deviceClickMultipleSelectBtn();
    void deviceRemovedFileList(const QStringList &fileList, bool isDownloadRemove, const QStringList &pathList);
    void devicePrepareRemovedFileList(const QStringList &fileList);
    void playerRemoveFileList(const QStringList &fileList, bool isDownloadRemove);
    void selectedDeviceDetached();
    void deviceItemImported(const QString &deviceName, const QString &target);
    void generalItemImported(const QString &target, const QList<QUrl> &sourceList, const QStringList &highlightIds = QStringList());
    void generalFromDevicePanel(const QString &deviceName);
    void missingFileDetected();
    void checkDownload();
    void checkMediaDownload();
    void openDevicePreviewWindow(const QStringList &paths, const QString &target, bool isDownloadPage);
    void deviceDetachedNotify(const QString &device);

    // Quick cut and remote control
    void openQuickCutConnectPopup(const QStringList &list, const QString &selectedPath);
    void closeQuickCutConnectPopup();
    void openQuickCutController(const QStringList &list, const QString &selectedPath);
    void closeQuickCutController();
    void showQuickCutController();
    void hideQuickCutController();
    void addMediaToTrack(const VideoSourceModelPtr &fragmentPtr);
    void removeMediaFromTrack();
    void handleRemoteRotateData(double x, double y, double z, double w);
    void handleRemoteJoystickStartData(bool start);
    void handleRemoteJoystickData(double x, double y);
    void handleRemoteFovStartData(bool start);
    void handleRemoteFovData(double fov);
    void handleRemotePlayData(const QJsonObject &jsonObj);
    void saveResultDrama(const DramaSourceModelPtr &dramaSourceModelPtr);
    void handleRemoteRecordData(bool record);
    void stopRecord();

    // Export and still images
    void exportImageSaved(const QString &path, pc_editor::VideoConfig::CanvasRatioType canvasType = pc_editor::VideoConfig::CANVASRATIOTYPE_UNDEFINED);
    void exportSelectFragmentImageSaved(const QString &path);
    void exportImageFailed();
    void clickExportAction();
    void clickExportButton();
    void exportCoverUpdated(const QString &path);
    void showComposeFailToast(int x, int y, const QString &text);
    void hideComposeFailToast();
    void rangeComposeAdjust();

    // Frames and thumbnails
    void removeAllUnfinishedFrameResponse();
    void removeUnfinishedFrameResponse(const QString &responseId);

    // User guide
    void openUserGuide();
    void addFirstMediaToTrack();
    void addLocalFilter();
    void changeToFilterTab();
    void addKeyFrameBtnPosUpadate(int x, int y, int width, int height);
    void keyFrameSelectViewAreaUpadate(int height, int y);
    void transitionEffectLayerAreaUpadate(int y, int height);
    void nextStepInAllGuide();
    void allGuideFinish();
    void userGuideNextStepPlay();
    void userOperatorSuccess();
    void enterRegionKfEnable();
    void exitRegionKfGuide();
    void enterKfGuideModel();
    void enterKfGuideModelStep3();
    void addKfActionInGuide();
    void selectPerspectiveInGuide();
    void nextStepInKfGuide();
    void enterKfEfModel();
    void kfEffectFinish();
    void enterSuperSlowGuide();
    void enterNextStepSuperSlowGuide();
    void kfEffectAdjustView(int px);
    void startAdjustView();
    void enterTkGuideModel();
    void enterTkClipArea();
    void exitTkClipArea();
    void exitTkGuideModel(bool finishTk);
    void nextStepInTkGuide();
    void closeAnimationInTkGuide();
    void finishTkGuideModel();
    void enterCropFrameGuide();
    void openFrameCropWindow();

    // Timeline, clips and selection
    void fragmentClipCompleted(ZKDramaTractorType tractorType, int trackId, int clipId);
    void fragmentClipCompletedByFragment(ZKDramaTractorType tractorType, FragmentModel *fragment, int clipId);
    void firstVideoFragmentAdded();
    void trackVisisbleLeftChanged(int64_t visibleLeft);
    void resumeScrollDistance(int64_t scrollDistance);
    void trackDragEnableChanged(bool enable);
    void trackSeekChanged(qlonglong frame);
    void refreshIndicatorFrame();
    void cleanTrackSelectState();
    void filterDragAddBegin(const StyleFilterModelPtr &filterModelPtr, const QPointF &mousePoint);
    void mediaClickAdd(const QList<FragmentModelPtr> &fragmentList);
    void mediaDragAddBegin(const QList<FragmentModelPtr> &fragmentList, const QPointF &mousePoint);
    void mediaDragAddMove(const QPointF &mousePoint);
    void mediaDragEnterReplaceArea(bool isEnter);
    void mediaDragAddRelease(const QPointF &mousePoint, bool isCancel);
    void clipDragMoveStart(int oldTrackId, int oldClipId, int newTrackId, int newClipId, const FragmentModelPtr &fragment);
    void clipDragMoveEnd(int oldTrackId, int oldClipId, int newTrackId, int newClipId, const FragmentModelPtr &fragment);
    void clipsDragMoveEnd(const QList<std::pair<ClipMoveQPair,ClipMoveQPair>> &moveList, const QList<FragmentModelPtr> &fragments);
    void clipsDragMoveStart(const QList<std::pair<ClipMoveQPair,ClipMoveQPair>> &moveList, const QList<FragmentModelPtr> &fragments);
    void replaceMediaInFragment(const VideoSourceModelPtr &newFragmentPtr, const QString &newMediaPath, qlonglong newMediaLength, qlonglong fragmentLength, qlonglong frameIn, bool isImage, bool isPanoramaImage, bool isImageToPanorama = false, bool isVideoToPanorama = false, bool hasSuperSlow = false, bool isToolShort = false, bool isRightClick = false, bool isSameLength = false);
    void trackTotalFrameChanged(qlonglong newValue, bool mustReset = false);
    void trackDockContainsMouseChanged(bool isContains);
    void isTrackDockHoverSeek(bool isSeek);
    void callItemSelected(int track, int clip);
    void callItemSelectedByPosition();
    void trackScrollByX(double distance, bool isMoving);
    void videoItemClick(int track, int clip);
    void audioSelected(AudioSourceModel *fragment);
    void videoSelected(VideoSourceModel *fragment);
    void overlayTextSelected(OverlayTextSourceModel *fragment);
    void clearSelected();
    void fragmentClipping();
    void refreshAllView();
    void removeFragment(const FragmentModelPtr &fragment);
    void splitterSuccess();
    void mediaReplaceFinished(VideoSourceModel *fragment);
    void multiSelectStateChanged(bool isDrag = true);
    void singleVideoFragmentSelect();
    void singleAudioFragmentSelect();
    void singleTextFragmentSelect();
    void dragAddInTrackEvent(bool isStartDrag, const QPointF &mousePoint);
    void trackScrollStatus();

    // Transitions
    void transitionAdded(int trackId, int clipId, const FragmentModelPtr &fragment);
    void transitionDeleted(int trackId, int clipId, const FragmentModelPtr &fragment);
    void transitionDurationUpdated(int trackId, int clipId, const FragmentModelPtr &fragment);
    void transitionAddRequested(int trackId, int clipId, const QString &slug);
    void transitionDeleteRequested(int trackId, int clipId);
    void transitionDurationChangeRequested(int trackId, int clipId, int64_t duration);
    void transitionDurationUpdateRequestedByFragment(FragmentModel *fragment, int64_t duration);
    void transitionResetRequested();
    void transitionDurationUpdateRequestedForSelected(double duration);
    void transitionSelected(int trackId, int clipId);
    void transitionSelectionChangedByFragment(FragmentModel *fragment, bool selected);
    void clearAllTransitionSelected();
    void updateTransitionPosition(const QVariantMap &rect);

    // Text, audio, filters and clip settings
    void overlayTextClickAdd(const OverlayTextSourceModelPtr &overlayTextSourceModel, bool previewFirst = false);
    void overlayTextDragAdd(const OverlayTextSourceModelPtr &model, const QPointF &point);
    void audioListClickAdd(const QList<AudioSourceModelPtr> &audioSourceModel);
    void audioDeleted(int track, int clip, const QString &path);
    void audioPlayerSelected(const QString &filePath);
    void refreshAudioSetttingPanel();
    void settingPanelFocusTabType(int tabType);
    void requestChangeCanvasType(int canvasType);
    void videoItemViewClickTabType(int tabType);
    void useStabilizeChanged(int trackIndex, int clipIndex);
    void selectFilter(int index);
    void switchToAdjustTab();
    void switchToFilterTab();
    void filterDownloadFinish(int index);
    void refreshImageQuality(const ClipLocation &clipLocation);
    void refreshStyle(const ClipLocation &clipLocation);
    void refreshLut(const ClipLocation &clipLocation);
    void updatePreviewFovWhenSwitchCanvas();

    // Dashboards, stickers and FIT data
    void usedStickerChanged();
    void refreshStickersState();
    void updateStickerState(const QString &slug);
    void refreshStickers();
    void fitDataChanged();
    void changeFitDataList(bool isAdd, const std::shared_ptr<FitDataItemModel> &item);
    void switchToDashboardTab();
    void refreshDashboardName();
    void addDashboardSticker(const QString &stickerType, const QString &config);
    void removeDashboardSticker(const QString &stickerType);
    void resetDashboardSticker();
    void stickersLoaded(const QVariantList &list);
    void resetStickerControlLayerState();
    void requestStickerImage(const QString &stickType);
    void stickerImageLoaded(const QString &stickerType);
    void fitDataLoaded(bool success, bool isMatch);
    void openFitWaitingPopup();
    void dashboardDownloadFinish(int index);
    void removeSticker(const QString &stickerType);
    void stickerDragStarted();
    void stickerDragEnded();

    // Speed and super slow motion
    void quickRegSpeedBtnClicked(QQuickItem *target);
    void speedChangeCompleted(int track, int clip);
    void regSpeedPanoramaChanged(int track, int clip);
    void regSpeedAlertClosed();
    void updateSelfieVideoSpeed(int trackIndex, int clipIndex, double speed, bool isUserTrigger = false);
    void enableSuperSlow(bool enable);
    void superSlowSpeedChangedBySetting(int index, int clipIndex);
    void superSlowSpeedChangedByFragment(int index);
    void superSlowEffectRangeChanged(qlonglong start, qlonglong end, int clipIndex);
    void superSlowClipRangeChanged();
    void enableSuperSlowByGuide();
    void refreshTrackUIBySuperSlow();

    // Keyframes, regions and panorama view
    void keyframeEnableStatusChanged(bool normalKeyframeEnabale, bool regionKeyframeEnabled);
    void requestUpdateSlidingKeyFrames();
    void updateFov(double fov);
    void keyFrameBtnEnableChanged(bool isPanoramic);
    void keyFrameBtnFrameChanged(bool isKeyFrame);
    void keyframePositionRefreshed();
    void playerKeyFrameDragStart(qlonglong position);
    void playerKeyFrameDragEnd(qlonglong position);
    void playerZoom(double zoomValue, bool isStart, bool isEnd);
    void panoramaKeyframeActiveChanged(int trackIndex, int clipIndex, qlonglong position, bool active);
    void panoramaKeyframeMoved(qlonglong from, qlonglong to);
    void addRegionKeyframeAction();
    void removeRegionKeyframeAction();
    void clipRegionKeyframeAction(int trackIndex, int clipIndex, const QString &id, qlonglong clipStart, qlonglong clipEnd);
    void addKeyFrameAction(const PanoramaAdjustParamsPtr &params);
    void removeKeyFrameAction();
    void resetKeyFrameAction();
    void nextKeyFrameAction();
    void previousKeyFrameAction();
    void keyFrameValueChanged(bool hasKeyFrame, bool hasNextKeyFrame, bool hasPreviousKeyFrame, bool hasNextTransitionalElement, bool hasNextTracking, bool isInMovementClip = false);
    void keyFrameVisibleValueChanged(bool hasKeyFrame, bool hasNextVisibleKeyFrame, bool hasPreviousVisibleKeyFrame, bool keyframeEnable);
    void updateKeyFrameArgumentAction(PanoramaAdjustParams *param, bool isChangeEnd);
    void keyFrameArgumentChanged(qlonglong position, PanoramaAdjustParams *argument, PanoramaAdjustParams *defaultArg, bool isPlaying);
    void updateTransitionEffectAction(int transitionEffectType, bool applyToAll);
    void updateTransitionEffectDone(int transitionEffectType);
    void transitionEffectEnable(bool enable);
    void keyframeLayerKeyframeAdded(int track, int clip, qlonglong position, const QString &regionId, int transitionEffectType);
    void keyframeLayerKeyframeRemoved(int track, int clip, qlonglong position);
    void keyframeLayerKeyframeAllRemoved(int track, int clip);
    void keyframeLayerTransitionEffectTypeChanged(int track, int clip, qlonglong position, int transitionEffectType);
    void keyframeClicked(int track, int clip, qlonglong position);
    void selectRegion(int track, int clip, const QString &segmentId);
    void keyframeTransitionClicked(int track, int clip, qlonglong position);
    void keyframeSelected(qlonglong trackPosition);
    void keyframeSelect(KeyframeItemData *itemData, bool isPlaying = false);
    void keyframeLayerKeyframesAdded(int track, int clip, const QString &regionId, const QVariantMap &keyFrameMap);
    void removeKeyFrameSelect();
    void keyframeDrag(int track, int clip, KeyframeItemData *itemData);
    void regionSegmentAdded(int trackIndex, int clipIndex, const QString &id, qlonglong clipStart, qlonglong clipEnd, qlonglong firstKeyframePos, qlonglong lastKeyframePos);
    void regionSegmentRemoved(int trackIndex, int clipIndex, const QString &id, qlonglong clipStart, qlonglong clipEnd);
    void regionSegmentUpdated(int trackIndex, int clipIndex, const QString &id);
    void regionInnerBoundaryChanged(int trackIndex, int clipIndex, const QString &id, qlonglong innerLeftEdge, qlonglong innerRightEdge);
    void panoramaPanelTabVisible(bool visiable, bool isEnd, bool isDeleyFile, bool isPresetView);
    void panoramaPanelTabCompleted();
    void switchPanoromaPanel();
    void clickEndKeyframe(KeyframeItemData *keyframeItemData);
    void panoramaControllerTrackEvent(double hDegree, double vDegree, double rotationZ, double fov, double distortion, int operationType, int presetParameters, int hasKeyframeAtCurPos = -1);
    void panoramaPlayerPramaAdjust(int operationType);
    void hasChangedParam(bool hasChanged);
    void keyframeLayerKeyframeAllRefreshed(int track, int clip);
    void viewingModeChanged(VideoSourceModel *fragment, PanoramaConfig::ViewingMode viewingMode);
    void flyModeChanged(VideoSourceModel *fragment, PanoramaConfig::FlyModeType flyMode);
    void trackViewingModeChanged(PanoramaConfig::ViewingMode viewingMode);
    void keyframeSegmentClicked();

    // Camera moves
    void movementSegmentRemoved(int trackIndex, int clipIndex, const QString &id, qlonglong clipStart, qlonglong clipEnd);
    void cameraMoveAdded(int trackIndex, int clipIndex, const QString &id, qlonglong clipStart, qlonglong clipEnd, qlonglong firstKeyframePos, qlonglong lastKeyframePos);
    void keyframeLayerCameraMoveAdded(int track, int clip, const QString &regionId, const QVariantMap &keyFrameMap);
    void updateMovementSegmentClip(KeyframeItemArgument *itemArgument, double pressedClipStart, double pressedClipEnd, bool finished);
    void updateMovementSegmentClipForUndo(int trackIndex, int clipIndex, const QString &movementId, qlonglong clipStart, qlonglong clipEnd);
    void addMovementAction(const std::shared_ptr<MovementTemplate> &movementTempl, qlonglong trackPosition);
    void clipMovementAction(int track, int clip, const QString &movementId, qlonglong pressedClipStart, qlonglong pressedClipEnd, qlonglong clipStart, qlonglong clipEnd, bool isFinished);
    void moveKeyframes(int track, int clip, const QVariantList &posUpdateList);
    void movementSegmentSelectChanged(bool isSelected, const QString &segmentId);
    void removeMovementAction();
    void inMovementClipChange(bool isIn);

    // Subject tracking
    void trackingEnterAction();
    void trackingExitAction();
    void trackingEditAction(bool enter, bool isEnd = false, bool isSupportTk = false, const QString &path = QString(), bool inRgion = false, bool isDelayFile = false, MediaTypeEnum mediaTypeEnum = MediaType::KVEL_REMUX_RECORD_UNKNOWN, bool isInMovement = false, bool inTransition = false);
    void trackingReadyAction();
    void trackingStartAction();
    void trackingStopAction(bool cancel);
    void trackingStateChanged(int tkStatus);
    void trackingInit(const QString &logPath, const QString &modelPath, const QString &configPath);
    void trackingProvideData();
    void trackingProviderRectData();
    void trackingRectChanged(float centerX, float centerY, float widthRatio, float heightRatio, bool trackingIsLoss = false);
    void trackingRectListChanged(const QVariantList &list, int mainRectIndex, bool trackingLose, int bodyRectIndex = 0);
    void trackingRecommandListChanged(const QVariantList &list);
    void trackingRectCenter(const QRectF &rect, const QSize &videoSize, bool needStartTracking, bool trackingLose, bool firstResult);
    void trackingRectCenterGen(float centerX, float centerY, float widthRatio, float heightRatio);
    void trackingFragmentCreated(qlonglong id, qlonglong start, qlonglong end);
    void pushImage(void *buffer, int width, int height, qlonglong timeStamp);
    void openTrackMaskPopup();
    void trackingSwitchSpeed(double speed);
    void trackingSwitchSpeedFinish();
    void trackingSegmentRemoveAction(bool cancelTracking, bool isTkEndEqualStart = false);
    void removeTkInFragment(int trackIndex, int clipIndex, bool cancelTracking);
    void trackingSegmentAdd(int trackIndex, int clipIndex, const QString &id, qlonglong start, qlonglong end);
    void updateTrackingSegmentEnd(int trackIndex, int clipIndex, const QString &id, qlonglong start, qlonglong end);
    void updateTrackingSegmentStop(int trackIndex, int clipIndex, const QString &id, qlonglong start, qlonglong end);
    void insertTrackingFragmentComplete(int trackIndex, int clipIndex);
    void doRemoveTrackingFragment(KeyframeItemData *itemData);
    void updateTrackingFragmentData(KeyframeItemData *itemData, bool isRelease = false);
    void updateTrackingSegmentClip(KeyframeItemArgument *itemArgument, double oldClipStart, double oldClipEnd, bool isUndo = false);
    void trackingSegmentRemove(KeyframeItemData *itemData);
    void trackingUpdateSegmentClipForUndo(const QString &segmentId, int trackIndex, int clipIndex, qlonglong targetClipStart, qlonglong targetClipEnd);
    void trackingArgumentUpdate(const std::shared_ptr<TrackingFragmentKeyframes> &trackingKeyframe, double fov, double distortion);
    void trackingKeyframeValueChanged(bool hasKeyframe, bool hasNextKeyframe, bool hasPreKeyframe);
    void hasTrackingFragment(bool hasTrackingFragment);
    void stopMonitorFrameBufferAction();
    void stopTracking(bool cancel);
    void startProtocal(const QRectF &rect);
    void removeTrackingFragmentFail();
    void removeTrackingSelect();
    void deathZoneFactorChanged(double deathZoneFactor, double vOffset);
    void dashboardSignal(int64_t position);
    void updateTrackingTkFragmentGenerated(KeyframeItemData *keyframeItemData);
    void refreshTrackingUiWhenregSpeedFinish();
    void readyTrackingEvent();
    void startTrackingEvent();
    void stopTrackingEvent();
    void cancelTrackingEvent();
    void notifyUpdatePlayedPosition(qlonglong position);
    void trackingInitFinish(void *handle, bool isHeld = true);
    void switchTrackingPreview();
    void updateTrackingInitDuration(int duration);
    void enableTrackingStats(bool enabled);
    void exportTrackingStats();

private:
    // Declared in this order so that they are created layer, setting, controller.
    OverlayTextLayerSignal m_textLayerSignal;
    OverlayTextSettingSignal m_textSettingSignal;
    OverlayTextControllerSignal m_textControllerSignal;
};
