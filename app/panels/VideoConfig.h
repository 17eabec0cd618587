#pragma once

#include <QList>
#include <QObject>

namespace pc_editor {

// The canvas and video configuration of the open project.
class VideoConfig : public QObject
{
    Q_OBJECT

public:
    enum CanvasRatioType {
        CANVASRATIOTYPE_UNDEFINED = 0,
        CANVASRATIOTYPE_1_1 = 1,
        CANVASRATIOTYPE_3_4 = 2,
        CANVASRATIOTYPE_4_3 = 3,
        CANVASRATIOTYPE_9_16 = 4,
        CANVASRATIOTYPE_16_9 = 5,
        CANVASRATIOTYPE_21_9 = 6,
        CANVASRATIOTYPE_2_1 = 7,
        CANVASRATIOTYPE_16_9_SETTING = 8,
    };
    Q_ENUM(CanvasRatioType)

    // The ratios the canvas settings offer, in the order they are tried when a ratio is
    // derived from a clip's size.
    static const QList<CanvasRatioType> supportedCanvasRatios;

    using QObject::QObject;
};

} // namespace pc_editor
