import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The open package's record details over the page: what the owner's
// signature vouches for, and what it does not cover. Esc or Close closes it;
// the keyboard goes back where it was.
Popup {
    id: root
    required property ViewerHomeState home
    property Item returnFocus: null

    objectName: "recordDetailsPanel"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 720, 760)
    height: Math.min(parent ? parent.height - 80 : 600, body.implicitHeight + 2 * padding)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: home.recordDetailsShown
    onAboutToShow: returnFocus = Window.activeFocusItem
    onOpened: closeButton.forceActiveFocus()
    onClosed: {
        home.closeRecordDetails()
        if (returnFocus)
            returnFocus.forceActiveFocus()
    }

    background: Rectangle {
        radius: 12
        color: "#0A0C10"
        border.width: 1
        border.color: Theme.withAlpha("white", 0.16)
    }
    Overlay.modal: Rectangle { color: Theme.withAlpha("black", 0.55) }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            width: flick.width - 16 // room for the scroll bar beside the Copy buttons
            spacing: 0
            StyledText {
                objectName: "recordDetailsTitle"
                width: parent.width
                text: qsTr("Record details")
                textStyle: Theme.strong(18)
                Accessible.role: Accessible.Heading
            }
            Gap { size: 16 }
            StyledText {
                objectName: "signedSectionTitle"
                width: parent.width
                visible: root.home.signedDetails.length > 0
                text: qsTr("Vouched for by the owner's signature")
                textStyle: Theme.mono(12)
                Accessible.role: Accessible.Heading
            }
            Repeater {
                model: root.home.signedDetails
                delegate: RecordDetailRow { home: root.home }
            }
            Gap { size: 16 }
            StyledText {
                objectName: "unsignedSectionTitle"
                width: parent.width
                text: qsTr("Not covered by the signature")
                textStyle: Theme.mono(12)
                Accessible.role: Accessible.Heading
            }
            StyledText {
                objectName: "unsignedExplanation"
                width: parent.width
                text: qsTr("Anyone holding the media and the record can seal them again with another caption.")
                textStyle: Theme.body(13, "#8E98A8")
            }
            Repeater {
                model: root.home.unsignedDetails
                delegate: RecordDetailRow { home: root.home }
            }
            Gap { size: 20 }
            OutlinedButton {
                id: closeButton
                objectName: "recordDetailsClose"
                text: qsTr("Close")
                onClicked: root.close()
            }
        }
    }
}
