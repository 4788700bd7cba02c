import QtQuick
import Quorvane.Viewer

// One bullet line, indented 6.
Item {
    id: root
    property string text
    width: parent ? parent.width : implicitWidth
    implicitHeight: line.implicitHeight
    height: implicitHeight
    StyledText {
        id: line
        objectName: "bullet"
        x: 6
        width: root.width - 6
        text: qsTr("•  ") + root.text
        textStyle: Theme.body(14)
    }
}
