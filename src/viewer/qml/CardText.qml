import QtQuick
import Quorvane.Viewer

StyledText {
    property real size: 13
    width: parent ? parent.width : implicitWidth
    textStyle: Theme.body(size)
}
