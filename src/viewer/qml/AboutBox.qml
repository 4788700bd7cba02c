import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The program's name, version and licences; Esc or Close closes it, and the
// keyboard goes back where it was. A dialog, so that assistive technology
// finds it by its title; the box shows the title as its own heading, and has
// no header or footer of its own.
Dialog {
    id: root
    property string licences
    property Item returnFocus: null

    objectName: "aboutBox"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 520, 520)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    header: null
    footer: null
    onAboutToShow: returnFocus = Window.activeFocusItem
    onOpened: aboutClose.forceActiveFocus()
    onClosed: {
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
        StyledText {
            objectName: "aboutTitle"
            width: parent.width
            text: root.title
            textStyle: Theme.strong(18)
            Accessible.role: Accessible.Heading
        }
        StyledText {
            objectName: "aboutLicences"
            width: parent.width
            text: root.licences
            textStyle: Theme.body(13, SurfaceColor.mutedText)
        }
        OutlinedButton {
            id: aboutClose
            objectName: "aboutClose"
            text: qsTr("Close")
            onClicked: root.close()
        }
    }
}
