import QtQuick
import QtQuick.Window
import Config

Window {
    id: mainWindow

    visible: true
    title: WindowConfig.title
    color: WindowConfig.background
    width: WindowConfig.defaultWidth
    height: WindowConfig.defaultHeight
    minimumWidth: WindowConfig.minimumWidth
    minimumHeight: WindowConfig.minimumHeight
}
