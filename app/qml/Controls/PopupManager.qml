import QtQml

// The one popup manager of the program; the popups of the editor attach to it as they are built.
QtObject {
    objectName: "PopupManager"
}
