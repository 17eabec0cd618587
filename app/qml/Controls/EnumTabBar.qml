import QtQuick

// A row of tabs over a tab bar view model (EnumTabsViewModelProtocol): each tab draws itself in
// its selected, unselected or hovered style from its EnumTabItemConfig, shows its red dot when
// asked to, and selects itself when clicked.
Row {
    id: bar

    property QtObject viewModel: null

    spacing: 8

    Repeater {
        id: tabs

        model: bar.viewModel ? bar.viewModel.tabItems : []

        delegate: Rectangle {
            id: tab

            required property QtObject modelData
            required property int index
            readonly property bool selected: bar.viewModel !== null && bar.viewModel.selectedIndex === index
            readonly property bool hovered: pointer.containsMouse

            width: label.implicitWidth + 24
            height: label.implicitHeight + 12
            radius: selected ? modelData.selectedBorderRadius : modelData.unselectedBorderRadius
            color: selected ? (hovered ? modelData.selectedHoveredBackgroundColor : modelData.selectedBackgroundColor)
                            : (hovered ? modelData.unselectedHoveredBackgroundColor : modelData.unselectedBackgroundColor)
            border.width: selected ? modelData.selectedBorderWidth : modelData.unselectedBorderWidth
            border.color: selected ? (hovered ? modelData.selectedHoveredBorderColor : modelData.selectedBorderColor)
                                   : (hovered ? modelData.unselectedHoveredBorderColor : modelData.unselectedBorderColor)

            Text {
                id: label

                anchors.centerIn: parent
                text: tab.modelData.name
                font: tab.modelData.font
                color: tab.selected ? (tab.hovered ? tab.modelData.selectedHoveredTextColor : tab.modelData.selectedTextColor)
                                    : (tab.hovered ? tab.modelData.unselectedHoveredTextColor : tab.modelData.unselectedTextColor)
            }

            Rectangle {
                visible: tab.modelData.redDot
                width: 6
                height: 6
                radius: 3
                color: "#FF3B30"
                anchors.top: parent.top
                anchors.right: parent.right
            }

            MouseArea {
                id: pointer

                anchors.fill: parent
                hoverEnabled: true
                onClicked: bar.viewModel.selectedIndex = tab.index
            }
        }
    }
}
