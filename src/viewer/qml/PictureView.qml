import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The verified picture over the whole window: fitted to it, or at 100 % in a
// scrolling view. Esc or Close goes back to the page.
Rectangle {
    id: view
    required property MediaModel media
    // Fitted to the window, or at 100 %.
    property bool actualSize: false
    signal closeRequested()

    // At 100 % the view opens on the picture's centre.
    function centre() {
        frame.contentX = Math.max(0, (frame.contentWidth - frame.width) / 2)
        frame.contentY = Math.max(0, (frame.contentHeight - frame.height) / 2)
    }
    // Once the sizes above have followed the change.
    onActualSizeChanged: Qt.callLater(view.centre)

    objectName: "pictureView"
    color: SurfaceColor.backdrop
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
            text: view.actualSize ? qsTr("Fit to window") : qsTr("100 %")
            onClicked: view.actualSize = !view.actualSize
        }
        ToolButton {
            id: closeButton
            objectName: "closePictureButton"
            text: qsTr("Close")
            onClicked: view.closeRequested()
            ToolTip.text: qsTr("Back to the page (Esc)")
            ToolTip.visible: hovered && Window.active // not over a dialog, nor left behind by one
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
        contentWidth: view.actualSize ? Math.max(width, picture.implicitWidth) : width
        contentHeight: view.actualSize ? Math.max(height, picture.implicitHeight) : height
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        Image {
            id: picture
            objectName: "pictureViewImage"
            width: frame.contentWidth
            height: frame.contentHeight
            source: view.media.pictureAllowed ? view.media.source : ""
            sourceSize: view.media.viewDecodeSize
            autoTransform: true
            fillMode: view.actualSize ? Image.Pad : Image.PreserveAspectFit
            asynchronous: true
            cache: false
            smooth: true
            Accessible.role: Accessible.Graphic
            Accessible.name: view.media.title.length > 0 ? view.media.title : qsTr("Verified image")
            onStatusChanged: if (status === Image.Ready && view.actualSize) Qt.callLater(view.centre)
        }
    }

    // Where the picture will be, fitted to the window, while it decodes.
    PicturePlaceholder {
        objectName: "pictureViewPlaceholder"
        readonly property size natural: view.media.pictureSize
        readonly property real fit: natural.width > 0 ? Math.min(frame.width / natural.width, frame.height / natural.height) : 0
        visible: (picture.status === Image.Loading || picture.status === Image.Null) && fit > 0
        width: view.actualSize ? Math.min(frame.width, natural.width) : natural.width * fit
        height: view.actualSize ? Math.min(frame.height, natural.height) : natural.height * fit
        x: frame.x + (frame.width - width) / 2
        y: frame.y + (frame.height - height) / 2
        busyText: view.media.decodingText
    }

    Component.onCompleted: closeButton.forceActiveFocus()
}
