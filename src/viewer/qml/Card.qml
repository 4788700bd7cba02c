import QtQuick
import Quorvane.Viewer

// A full-width panel with rounded corners and a thin border; its children are
// stacked in a left-aligned column. Dark is near black, light is dark blue.
Rectangle {
    id: root
    property bool dark: false
    default property alias content: column.data
    property real padding: 20

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 2 * padding
    radius: 12
    color: dark ? SurfaceColor.panel : SurfaceColor.card
    border.width: 1
    border.color: dark ? Theme.withAlpha("white", 0.10) : Theme.withAlpha(StatusColor.changed, 0.22)

    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: 0
    }
}
