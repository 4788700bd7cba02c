import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// Asks before a record's web page opens in the browser: what leaves the
// computer, then Open or Cancel. Esc cancels; the keyboard goes back where
// it was.
Popup {
    id: root
    required property RecordLinksModel links
    property Item returnFocus: null

    readonly property bool asking: links.asking
    onAskingChanged: asking ? open() : close()

    objectName: "openLinkDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 520, 520)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: returnFocus = Window.activeFocusItem
    onOpened: openLinkCancel.forceActiveFocus()
    onClosed: {
        root.links.dismiss()
        if (returnFocus)
            returnFocus.forceActiveFocus()
    }

    background: Rectangle {
        radius: 12
        color: SurfaceColor.panel
        border.width: 1
        border.color: Theme.withAlpha("white", 0.16)
    }
    Overlay.modal: Rectangle { color: Theme.withAlpha("black", 0.55) }

    contentItem: Column {
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: root.links.askedLabel
        StyledText {
            objectName: "openLinkTitle"
            width: parent.width
            text: root.links.askedLabel
            textStyle: Theme.strong(18)
            Accessible.role: Accessible.Heading
        }
        StyledText {
            objectName: "openLinkNotice"
            width: parent.width
            text: root.links.askedNotice
            textStyle: Theme.body(14)
        }
        Row {
            spacing: 12
            PrimaryButton {
                objectName: "openLinkOpen"
                text: qsTr("Open")
                onClicked: root.links.confirm()
            }
            OutlinedButton {
                id: openLinkCancel
                objectName: "openLinkCancel"
                text: qsTr("Cancel")
                onClicked: root.close()
            }
        }
    }
}
