import QtQuick
import Quorvane.Viewer

// The ring drawn around a control that has keyboard focus.
Rectangle {
    property bool shown: false
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    visible: shown
}
