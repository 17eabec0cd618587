import QtQuick
import QtQuick.Window
import Config
import QmlConstants 1.0

Window {
    id: mainWindow

    visible: true
    title: QmlConstants.appShowName()
    color: WindowConfig.background
    width: WindowConfig.defaultWidth
    height: WindowConfig.defaultHeight
    minimumWidth: WindowConfig.minimumWidth
    minimumHeight: WindowConfig.minimumHeight
}
