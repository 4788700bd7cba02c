import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The program's name, version and licences; Esc or Close closes it.
Popup {
    id: root
    required property ViewerHomeState home

    objectName: "aboutBox"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 520, 520)
    padding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: home.aboutShown
    onOpened: aboutClose.forceActiveFocus()
    onClosed: home.closeAbout()

    background: Rectangle {
        radius: 12
        color: "#0A0C10"
        border.width: 1
        border.color: Theme.withAlpha("white", 0.16)
    }
    Overlay.modal: Rectangle { color: Theme.withAlpha("black", 0.55) }

    contentItem: Column {
        spacing: 12
        StyledText {
            objectName: "aboutTitle"
            width: parent.width
            text: root.home.aboutTitle
            textStyle: Theme.strong(18)
            Accessible.role: Accessible.Heading
        }
        StyledText {
            objectName: "aboutLicences"
            width: parent.width
            text: root.home.licencesText
            textStyle: Theme.body(13, "#8E98A8")
        }
        OutlinedButton {
            id: aboutClose
            objectName: "aboutClose"
            text: qsTr("Close")
            onClicked: root.close()
        }
    }
}
