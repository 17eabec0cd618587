#pragma once

// The classes that travel on the signal bus. Most belong to subsystems that the bus must not
// depend on, so they are only declared here; the bus passes them by pointer or shared pointer.
// The shared-pointer names are the ones the signal signatures (and so QML and queued
// connections) use.

#include "ClipLocation.h"
#include "MediaType.h"

#include <QtGlobal>

#include <memory>
#include <utility>

class AudioSourceModel;
class DramaSourceModel;
class FitDataItemModel;
class FragmentDataModel;
class FragmentModel;
class KeyframeItemArgument;
class KeyframeItemData;
class MovementTemplate;
class OverlayTextDataModel;
class OverlayTextSourceModel;
class PanoramaAdjustParams;
class StyleFilterModel;
class TrackingFragmentKeyframes;
class VideoSourceModel;

using AudioSourceModelPtr = std::shared_ptr<AudioSourceModel>;
using DramaSourceModelPtr = std::shared_ptr<DramaSourceModel>;
using FragmentDataModelPtr = std::shared_ptr<FragmentDataModel>;
using FragmentModelPtr = std::shared_ptr<FragmentModel>;
using OverlayTextDataModelPtr = std::shared_ptr<OverlayTextDataModel>;
using OverlayTextSourceModelPtr = std::shared_ptr<OverlayTextSourceModel>;
using PanoramaAdjustParamsPtr = std::shared_ptr<PanoramaAdjustParams>;
using StyleFilterModelPtr = std::shared_ptr<StyleFilterModel>;
using VideoSourceModelPtr = std::shared_ptr<VideoSourceModel>;

// Where a moved clip was or goes: its location and its position on the timeline.
using ClipMoveQPair = std::pair<ClipLocation, qint64>;

using MediaTypeEnum = MediaType::EnumType;
