import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// One entry of the record details: its label, its value (selectable, with a
// Copy button; Ctrl+C in it copies the selection or the whole value), the
// capture time in local time, and whether the owner's signature covers it.
Column {
    id: root
    required property ViewerHomeState home
    required property var modelData

    objectName: "detail_" + modelData.key
    width: parent ? parent.width : implicitWidth
    topPadding: 12
    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: modelData.label + ": " + modelData.value + ". " + modelData.mark

    StyledText {
        objectName: "detailLabel"
        width: parent.width
        text: root.modelData.label
        textStyle: Theme.mono(11)
    }
    Item {
        width: parent.width
        height: Math.max(value.implicitHeight, copy.implicitHeight)
        TextEdit {
            id: value
            objectName: "detailValue"
            width: parent.width - copy.width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.modelData.value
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
            Accessible.name: root.modelData.label
            Keys.onPressed: (event) => {
                if (event.matches(StandardKey.Copy)) {
                    root.home.copyText(text, selectedText)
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
            Accessible.name: qsTr("Copy ") + root.modelData.label
            onClicked: root.home.copyText(root.modelData.value)
        }
    }
    StyledText {
        objectName: "detailLocalTime"
        width: parent.width
        visible: text !== ""
        text: root.modelData.localTime
        textStyle: Theme.monoSm()
    }
    StyledText {
        objectName: "detailMark"
        width: parent.width
        text: root.modelData.mark
        textStyle: Theme.body(12, root.modelData.signedByOwner ? Theme.matchColor : "#8E98A8")
    }
}
