import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The verified picture over the whole window: fitted to it, or at 100 % in a
// scrolling view. Esc or Close goes back to the page.
Rectangle {
    id: view
    required property ViewerHomeState home

    objectName: "pictureView"
    color: "#05070A"
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Picture")

    // Takes the clicks and wheel turns that would reach the page below.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => { wheel.accepted = true } }

    Row {
        id: bar
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
        z: 1
        ToolButton {
            objectName: "pictureSizeButton"
            text: view.home.pictureActualSize ? qsTr("Fit to window") : qsTr("100 %")
            onClicked: view.home.togglePictureSize()
        }
        ToolButton {
            id: closeButton
            objectName: "closePictureButton"
            text: qsTr("Close")
            onClicked: view.home.closePictureView()
            ToolTip.text: qsTr("Back to the page (Esc)")
            ToolTip.visible: hovered
            ToolTip.delay: 600
        }
    }

    Flickable {
        id: frame
        objectName: "pictureFrame"
        anchors.fill: parent
        anchors.topMargin: bar.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: view.home.pictureActualSize ? Math.max(width, picture.implicitWidth) : width
        contentHeight: view.home.pictureActualSize ? Math.max(height, picture.implicitHeight) : height
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        Image {
            id: picture
            objectName: "pictureViewImage"
            width: frame.contentWidth
            height: frame.contentHeight
            source: view.home.mediaSource
            sourceSize: view.home.pictureViewDecodeSize
            autoTransform: true
            fillMode: view.home.pictureActualSize ? Image.Pad : Image.PreserveAspectFit
            asynchronous: true
            cache: false
            smooth: true
            Accessible.role: Accessible.Graphic
            Accessible.name: view.home.mediaTitle.length > 0 ? view.home.mediaTitle : qsTr("Verified image")
        }
    }

    Component.onCompleted: closeButton.forceActiveFocus()
}
