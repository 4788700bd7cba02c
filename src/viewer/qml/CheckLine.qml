import QtQuick
import Quorvane.Viewer

// One check line: name, status and detail, coloured by the status.
StyledText {
    property color lineColor: StatusColor.other
    objectName: "checkLine"
    width: parent ? parent.width : implicitWidth
    textStyle: Theme.monoSm(lineColor)
}
