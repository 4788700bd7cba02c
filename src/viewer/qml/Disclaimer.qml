import QtQuick
import Quorvane.Viewer

StyledText {
    objectName: "disclaimer"
    width: parent ? parent.width : implicitWidth
    text: qsTr("The signature shows the record hasn’t been edited since it was signed. It doesn’t identify who the owner is.")
    textStyle: Theme.body(13.5, SurfaceColor.mutedText)
}
