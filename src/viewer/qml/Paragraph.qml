import QtQuick
import Quorvane.Viewer

// A main paragraph of a screen.
StyledText {
    property real size: 14.5
    width: parent ? parent.width : implicitWidth
    textStyle: Theme.body(size)
}
