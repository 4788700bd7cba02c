import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// One entry of the record details: its label, its value (selectable, with a
// Copy button; Ctrl+C in it copies the selection or the whole value), the
// capture time in local time, and whether the owner's signature covers it.
Column {
    id: root
    required property string key
    required property string label
    required property string value
    required property string localTime
    required property string mark
    required property color markColor

    objectName: "detail_" + key
    width: parent ? parent.width : implicitWidth
    topPadding: 12
    spacing: 4
    // A group named by the label: inside it a screen reader finds the value
    // (a field of its own, which takes the keyboard), Copy, the local time and
    // the mark, each once.
    Accessible.role: Accessible.Grouping
    Accessible.name: root.label

    StyledText {
        objectName: "detailLabel"
        width: parent.width
        text: root.label
        textStyle: Theme.mono(11)
        Accessible.ignored: true // the group says it
    }
    Item {
        width: parent.width
        height: Math.max(valueText.implicitHeight, copy.implicitHeight)
        TextEdit {
            id: valueText
            objectName: "detailValue"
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
            Keys.onPressed: (event) => {
                if (event.matches(StandardKey.Copy)) {
                    Clipboard.copy(text, selectedText)
                    event.accepted = true
                }
            }
        }
        ToolButton {
            id: copy
            objectName: "detailCopy"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Copy")
            Accessible.name: qsTr("Copy ") + root.label
            onClicked: Clipboard.copy(root.value)
        }
    }
    StyledText {
        objectName: "detailLocalTime"
        width: parent.width
        visible: text !== ""
        text: root.localTime
        textStyle: Theme.monoSm()
    }
    StyledText {
        objectName: "detailMark"
        width: parent.width
        text: root.mark
        textStyle: Theme.body(12, root.markColor)
    }
}
