import QtQuick
import Quorvane.Viewer

// One check line: name, status and detail, coloured by the status.
StyledText {
    property var line
    objectName: "checkLine"
    width: parent ? parent.width : implicitWidth
    text: line ? line.text : ""
    textStyle: Theme.monoSm(line ? line.color : undefined)
}
