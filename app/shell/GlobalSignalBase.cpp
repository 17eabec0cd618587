#include "GlobalSignalBase.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace {

// Queued connections copy the arguments and QML reads them, so every argument type must be
// known by the name the signal signatures use. Pointers to classes that only their own
// subsystems define are registered there, once those classes exist.
void registerArgumentTypes()
{
    qRegisterMetaType<ZKDramaTractorType>("ZKDramaTractorType");
    qRegisterMetaType<ClipLocation>("ClipLocation");
    qRegisterMetaType<ClipMoveQPair>("ClipMoveQPair");
    qRegisterMetaType<QList<std::pair<ClipMoveQPair, ClipMoveQPair>>>("QList<std::pair<ClipMoveQPair,ClipMoveQPair>>");
    qRegisterMetaType<MediaTypeEnum>("MediaTypeEnum");
    qRegisterMetaType<PanoramaConfig::ViewingMode>("PanoramaConfig::ViewingMode");
    qRegisterMetaType<PanoramaConfig::FlyModeType>("PanoramaConfig::FlyModeType");
    qRegisterMetaType<pc_editor::VideoConfig::CanvasRatioType>("pc_editor::VideoConfig::CanvasRatioType");
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
    qRegisterMetaType<QList<bool>>("QList<bool>");
    qRegisterMetaType<TrackingFileInfo>("TrackingFileInfo");
    qRegisterMetaType<QList<TrackingFileInfo>>("QList<TrackingFileInfo>");
    qRegisterMetaType<std::vector<double>>("std::vector<double>");
    qRegisterMetaType<FragmentModelPtr>("FragmentModelPtr");
    qRegisterMetaType<QList<FragmentModelPtr>>("QList<FragmentModelPtr>");
    qRegisterMetaType<VideoSourceModelPtr>("VideoSourceModelPtr");
    qRegisterMetaType<AudioSourceModelPtr>("AudioSourceModelPtr");
    qRegisterMetaType<QList<AudioSourceModelPtr>>("QList<AudioSourceModelPtr>");
    qRegisterMetaType<OverlayTextSourceModelPtr>("OverlayTextSourceModelPtr");
    qRegisterMetaType<StyleFilterModelPtr>("StyleFilterModelPtr");
    qRegisterMetaType<PanoramaAdjustParamsPtr>("PanoramaAdjustParamsPtr");
    qRegisterMetaType<DramaSourceModelPtr>("DramaSourceModelPtr");
    qRegisterMetaType<OverlayTextDataModelPtr>("OverlayTextDataModelPtr");
    qRegisterMetaType<FragmentDataModelPtr>("FragmentDataModelPtr");
    qRegisterMetaType<std::shared_ptr<FitDataItemModel>>("std::shared_ptr<FitDataItemModel>");
    qRegisterMetaType<std::shared_ptr<MovementTemplate>>("std::shared_ptr<MovementTemplate>");
    qRegisterMetaType<std::shared_ptr<TrackingFragmentKeyframes>>("std::shared_ptr<TrackingFragmentKeyframes>");
    qRegisterMetaType<OverlayTextLayerSignal *>("OverlayTextLayerSignal*");
    qRegisterMetaType<OverlayTextSettingSignal *>("OverlayTextSettingSignal*");
    qRegisterMetaType<OverlayTextControllerSignal *>("OverlayTextControllerSignal*");
}

} // namespace

GlobalSignalBase::GlobalSignalBase()
{
    static std::once_flag registered;
    std::call_once(registered, registerArgumentTypes);

    // Listeners rely on the bus living on the main thread; a first use from a worker thread
    // must not leave it (and its channels) with a thread that may end.
    const QCoreApplication *application = QCoreApplication::instance();
    if (application != nullptr && thread() != application->thread()) {
        moveToThread(application->thread());
        m_textLayerSignal.moveToThread(application->thread());
        m_textSettingSignal.moveToThread(application->thread());
        m_textControllerSignal.moveToThread(application->thread());
    }
}

OverlayTextLayerSignal *GlobalSignalBase::textLayerSignal()
{
    return &m_textLayerSignal;
}

OverlayTextSettingSignal *GlobalSignalBase::textSettingSignal()
{
    return &m_textSettingSignal;
}

OverlayTextControllerSignal *GlobalSignalBase::textControllerSignal()
{
    return &m_textControllerSignal;
}
