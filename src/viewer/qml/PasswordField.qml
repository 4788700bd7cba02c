import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The password field: one line, characters shown as "•", editable while busy.
// Enter unlocks. It takes the keyboard focus when it appears, so that the
// password can be typed straight after a package opens. What is typed stays
// in the field: it goes to the unlock only when the user unlocks.
Column {
    id: root
    required property UnlockModel unlock
    width: parent ? parent.width : implicitWidth
    spacing: 6

    // Unlocks with what is typed (an empty password is a password too).
    function submit() {
        if (root.unlock.canUnlock)
            root.unlock.unlock(field.text)
    }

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
        onAccepted: root.submit()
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
            target: root.unlock
            function onFocusPasswordField(selectAll) {
                field.forceActiveFocus()
                if (selectAll)
                    field.selectAll()
            }
            function onClearPasswordField() { field.clear() }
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
            color: Theme.fieldColor
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary : Theme.withAlpha("white", 0.22)
        }
    }
}
