import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The open package's record details over the page: what the owner's
// signature vouches for, and what it does not cover. Esc or Close closes it;
// the keyboard goes back where it was. A dialog, so that assistive technology
// finds it by its title; the panel shows the title as its own heading, and
// has no header or footer of its own.
Dialog {
    id: root
    required property ViewerSession session
    // A package is open: the panel closes by itself when it no longer is.
    property bool available: false
    property Item returnFocus: null

    onAvailableChanged: if (!available) close()

    objectName: "recordDetailsPanel"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 720, 760)
    height: Math.min(parent ? parent.height - 80 : 600, body.implicitHeight + 2 * padding)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    title: qsTr("Record details")
    header: null
    footer: null
    // Every opening starts at the top, whatever the last package scrolled to.
    onAboutToShow: {
        returnFocus = Window.activeFocusItem
        flick.contentY = 0
    }
    onOpened: closeButton.forceActiveFocus()
    onClosed: {
        if (returnFocus)
            returnFocus.forceActiveFocus()
    }

    RecordDetailsModel {
        id: coveredDetails
        session: root.session
        coverage: RecordDetailsModel.Covered
    }
    RecordLinksModel {
        id: links
        session: root.session
    }
    RecordDetailsModel {
        id: otherDetails
        session: root.session
        coverage: RecordDetailsModel.NotCovered
    }

    background: Rectangle {
        radius: 12
        color: SurfaceColor.panel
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
                visible: coveredDetails.count > 0 && text !== ""
                text: coveredDetails.heading
                textStyle: Theme.mono(12, coveredDetails.headingColor)
                Accessible.role: Accessible.Heading
            }
            StyledText {
                objectName: "signatureNote"
                width: parent.width
                visible: text !== ""
                text: coveredDetails.note
                textStyle: Theme.monoSm()
            }
            Repeater {
                model: coveredDetails
                delegate: RecordDetailRow {}
            }
            Gap { size: 16 }
            StyledText {
                objectName: "unsignedSectionTitle"
                width: parent.width
                text: otherDetails.heading
                textStyle: Theme.mono(12)
                Accessible.role: Accessible.Heading
            }
            StyledText {
                objectName: "unsignedExplanation"
                width: parent.width
                text: qsTr("Anyone holding the media and the record can seal them again with another caption.")
                textStyle: Theme.body(13, SurfaceColor.mutedText)
            }
            Repeater {
                model: otherDetails
                delegate: RecordDetailRow {}
            }
            Gap { size: 20; visible: recordLinks.visible }
            RecordLinkButtons {
                id: recordLinks
                links: links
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
