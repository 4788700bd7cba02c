import QtQuick
import Quorvane.Viewer

StyledText {
    width: parent ? parent.width : implicitWidth
    textStyle: Theme.strong(15)
    Accessible.role: Accessible.Heading
}
