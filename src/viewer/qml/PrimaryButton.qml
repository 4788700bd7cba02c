import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A filled button in the accent colour.
AppButton {
    id: root
    labelStyle: Theme.primaryLabel()
    labelColor: enabled ? Theme.onPrimary : Theme.withAlpha("white", 0.38)
    cornerRadius: 8
    horizontalPadding: 22
    verticalPadding: 12

    background: Rectangle {
        implicitHeight: 44
        radius: root.cornerRadius
        color: !root.enabled ? Theme.withAlpha("white", 0.12)
             : root.down ? Qt.darker(Theme.primary, 1.2)
             : root.hovered ? Qt.lighter(Theme.primary, 1.1) : Theme.primary
    }
}
