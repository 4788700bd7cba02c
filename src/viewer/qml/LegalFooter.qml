import QtQuick
import Quorvane.Viewer

// The legal line at the foot of every screen.
Rectangle {
    id: root
    objectName: "legalFooter"
    implicitHeight: 36
    color: Theme.background

    StyledText {
        objectName: "legalNotice"
        anchors.left: parent.left
        anchors.leftMargin: 28
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("General information, not legal advice.")
        textStyle: Theme.mono(10.5)
        wrapMode: Text.NoWrap
    }
    StyledText {
        objectName: "copyrightNotice"
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("© 2026 Quorvane. All rights reserved.")
        textStyle: Theme.mono(10.5)
        wrapMode: Text.NoWrap
    }
}
