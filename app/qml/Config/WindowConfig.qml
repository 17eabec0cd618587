pragma Singleton
import QtQuick

// Size and colours of the main window.
QtObject {
    readonly property string title: "Qelt Studio"
    readonly property color background: "#141414"
    readonly property int defaultWidth: 1280
    readonly property int defaultHeight: 800
    readonly property int minimumWidth: 960
    readonly property int minimumHeight: 600
}
