#include "VideoConfig.h"

namespace pc_editor {

const QList<VideoConfig::CanvasRatioType> VideoConfig::supportedCanvasRatios = {
    CANVASRATIOTYPE_1_1, CANVASRATIOTYPE_3_4, CANVASRATIOTYPE_4_3,
    CANVASRATIOTYPE_9_16, CANVASRATIOTYPE_16_9, CANVASRATIOTYPE_16_9_SETTING,
};

} // namespace pc_editor
