import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// One thing the media file says about itself: its label, its value as the
// file gives it (selectable, with a Copy button), and where in the file it
// was read. No mark: a fact is not checked.
Column {
    id: root
    required property string key
    required property string label
    required property string value
    required property string source

    objectName: "fact_" + key
    width: parent ? parent.width : implicitWidth
    topPadding: 12
    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + ": " + root.value + ". " + qsTr("Source: ") + root.source

    StyledText {
        objectName: "factLabel"
        width: parent.width
        text: root.label
        textStyle: Theme.mono(11)
        Accessible.ignored: true
    }
    Item {
        width: parent.width
        height: Math.max(valueText.implicitHeight, copy.implicitHeight)
        TextEdit {
            id: valueText
            objectName: "factValue"
            width: parent.width - copy.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.value
            readOnly: true
            selectByMouse: true
            selectByKeyboard: true
            activeFocusOnTab: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            color: "white"
            selectionColor: Theme.primary
            font.family: Theme.mono(13).family
            font.pointSize: Theme.mono(13).pointSize
            Accessible.role: Accessible.EditableText
            Accessible.name: root.label
            Accessible.description: qsTr("Source: ") + root.source
            Keys.onPressed: (event) => {
                if (event.matches(StandardKey.Copy)) {
                    Clipboard.copy(text, selectedText)
                    event.accepted = true
                }
            }
        }
        ToolButton {
            id: copy
            objectName: "factCopy"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Copy")
            Accessible.name: qsTr("Copy ") + root.label
            onClicked: Clipboard.copy(root.value)
        }
    }
    StyledText {
        objectName: "factSource"
        width: parent.width
        text: qsTr("Source: ") + root.source
        textStyle: Theme.monoSm()
        Accessible.ignored: true
    }
}
