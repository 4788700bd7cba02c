import QtQuick
import Quorvane.Viewer

StyledText {
    objectName: "headline"
    width: parent ? parent.width : implicitWidth
    textStyle: Theme.headline()
    Accessible.role: Accessible.Heading
}
