import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A fingerprint with its label: in groups of eight that wrap between groups,
// with a Copy button beside it that copies it whole.
Column {
    id: root
    required property string label
    required property string value
    // The fingerprint as it is copied.
    readonly property string text: root.value

    width: parent ? parent.width : implicitWidth
    spacing: 4
    visible: root.value !== ""

    StyledText {
        objectName: root.objectName + "Label"
        width: parent.width
        text: root.label
        textStyle: Theme.mono(11)
        Accessible.ignored: true
    }
    Item {
        width: parent.width
        height: Math.max(digest.implicitHeight, copy.implicitHeight)
        StyledText {
            id: digest
            objectName: root.objectName + "Value"
            width: parent.width - copy.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: DigestText.grouped(root.value)
            textStyle: Theme.mono(12)
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: root.label + " " + root.value
        }
        ToolButton {
            id: copy
            objectName: root.objectName + "Copy"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Copy")
            Accessible.name: qsTr("Copy ") + root.label
            onClicked: Clipboard.copy(root.value)
        }
    }
}
