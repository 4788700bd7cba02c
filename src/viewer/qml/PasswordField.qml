import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The password field: one line, characters shown as "•", editable while busy.
// Enter unlocks. It takes the keyboard focus when it appears, so that the
// password can be typed straight after a package opens.
Column {
    id: root
    required property ViewerHomeState home
    width: parent ? parent.width : implicitWidth
    spacing: 6

    StyledText {
        objectName: "passwordLabel"
        text: qsTr("Password or unlock key")
        textStyle: Theme.mono(11)
        Accessible.ignored: true
    }
    TextField {
        id: field
        objectName: "passwordField"
        width: parent.width
        echoMode: reveal.checked ? TextInput.Normal : TextInput.Password
        passwordCharacter: "•"
        passwordMaskDelay: 0
        text: root.home.passwordField.text
        onTextEdited: root.home.passwordField.text = text
        onCursorPositionChanged: root.home.passwordField.cursorPosition = cursorPosition
        onAccepted: root.home.unlock()
        font.family: Theme.monoMd().family
        font.pointSize: Theme.monoMd().pointSize
        font.weight: Theme.monoMd().weight
        font.letterSpacing: Theme.monoMd().letterSpacing
        color: Theme.monoMd().color
        selectionColor: Theme.primary
        selectedTextColor: Theme.onPrimary
        placeholderTextColor: Theme.withAlpha("white", 0.35)
        leftPadding: 14
        rightPadding: reveal.width + 20
        topPadding: 12
        bottomPadding: 12
        activeFocusOnTab: true
        Component.onCompleted: forceActiveFocus()
        Connections {
            target: root.home
            function onFocusPasswordField(selectAll) {
                field.forceActiveFocus()
                if (selectAll)
                    field.selectAll()
            }
        }
        Accessible.role: Accessible.EditableText
        Accessible.name: qsTr("Password or unlock key")
        AbstractButton {
            id: reveal
            objectName: "showPasswordButton"
            checkable: true
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            padding: 6
            focusPolicy: Qt.NoFocus
            text: checked ? qsTr("Hide") : qsTr("Show")
            contentItem: StyledText { text: reveal.text; textStyle: Theme.monoSm() }
            background: Item {}
            Accessible.name: checked ? qsTr("Hide password") : qsTr("Show password")
        }
        background: Rectangle {
            radius: 8
            color: "#0C1118"
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary : Theme.withAlpha("white", 0.22)
        }
    }
}
