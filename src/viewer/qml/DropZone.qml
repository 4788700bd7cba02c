import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The big click target that runs `action`, the package chooser (disabled
// while busy, as the action is). Dragged files go to the window, not here.
// `status` is the line above its title.
AbstractButton {
    id: root
    property string status

    objectName: "dropZone"
    width: parent ? parent.width : implicitWidth
    height: 200
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    text: qsTr("Drop a .qvnproof to check")
    function activate() {
        if (root.action)
            root.action.trigger(root)
        else
            root.clicked()
    }
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Choose a .qvnproof package to check")
    Accessible.description: status.text
    Accessible.onPressAction: root.activate()
    Keys.onReturnPressed: root.activate()
    Keys.onEnterPressed: root.activate()

    background: Rectangle {
        radius: 14
        color: root.hovered && root.enabled ? SurfaceColor.fieldHover : SurfaceColor.field
        border.width: 1.5
        border.color: Theme.withAlpha("white", root.enabled ? 0.18 : 0.10)

        CornerMark { corner: 0; x: 12; y: 12 }
        CornerMark { corner: 1; x: parent.width - 30; y: 12 }
        CornerMark { corner: 2; x: parent.width - 30; y: parent.height - 30 }
        CornerMark { corner: 3; x: 12; y: parent.height - 30 }
    }

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 8

            StyledText {
                id: status
                objectName: "dropZoneStatus"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.status
                textStyle: Theme.mono(11)
            }
            StyledText {
                objectName: "dropZoneTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Drop a .qvnproof to check")
                textStyle: Theme.strong(17)
            }
            StyledText {
                objectName: "dropZoneSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Or choose a .qvnproof on your computer")
                textStyle: Theme.body(14)
            }
        }
    }

    FocusFrame {
        shown: root.visualFocus
        cornerRadius: 14
    }
}
