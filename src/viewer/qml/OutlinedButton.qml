import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A button with a thin border and a white label.
AppButton {
    id: root
    labelStyle: Theme.bodyMd()
    labelColor: enabled ? "white" : Theme.withAlpha("white", 0.38)
    cornerRadius: 8

    background: Rectangle {
        implicitHeight: 44
        radius: root.cornerRadius
        color: root.down ? Theme.withAlpha("white", 0.10)
             : root.hovered && root.enabled ? Theme.withAlpha("white", 0.05) : "transparent"
        border.width: 1
        border.color: Theme.withAlpha("white", root.enabled ? 0.32 : 0.12)
    }
}
