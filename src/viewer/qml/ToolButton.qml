import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// An outlined button of the toolbar.
AppButton {
    id: root
    labelStyle: Theme.bodySm()
    labelColor: enabled ? labelStyle.color : Theme.withAlpha("white", 0.38)
    cornerRadius: 6
    horizontalPadding: 14
    verticalPadding: 7

    background: Rectangle {
        implicitHeight: 32
        radius: root.cornerRadius
        color: root.down ? Theme.withAlpha("white", 0.10)
             : root.hovered && root.enabled ? Theme.withAlpha("white", 0.05) : "transparent"
        border.width: 1
        border.color: Theme.withAlpha("white", root.enabled ? 0.28 : 0.10)
    }
}
