import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The password field: one line, characters shown as "•", editable while busy.
// Enter unlocks. It takes the keyboard focus when it appears, so that the
// password can be typed straight after a package opens. What is typed stays
// in the field: it goes to the unlock only when the user unlocks.
//
// A TextInput rather than a TextField: in password mode Qt 6.4's TextField
// reports no accessible name, whatever it is given. Qt's accessibility
// reads a field's text from its `text` property, password mode or not, so
// the field's `text` is what the field shows (the mask, or the password once
// the user asks to see it); the password itself is read with `typed()`.
Column {
    id: root
    required property UnlockModel unlock
    width: parent ? parent.width : implicitWidth
    spacing: 6

    // Unlocks with what is typed (an empty password is a password too).
    function submit() {
        if (root.unlock.canUnlock)
            root.unlock.unlock(field.typed())
    }

    StyledText {
        objectName: "passwordLabel"
        text: qsTr("Password or unlock key")
        textStyle: Theme.mono(11)
        Accessible.ignored: true
    }
    Rectangle {
        width: parent.width
        implicitHeight: field.implicitHeight + 24
        height: implicitHeight
        radius: 8
        color: SurfaceColor.field
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.primary : Theme.withAlpha("white", 0.22)

        TextInput {
            id: field
            objectName: "passwordField"
            readonly property string text: displayText

            // What was typed; never shown to assistive technology.
            function typed() { return getText(0, length) }

            x: 14
            width: parent.width - x - reveal.width - 20
            anchors.verticalCenter: parent.verticalCenter
            clip: true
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
            selectByMouse: true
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
        }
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
            contentItem: StyledText { text: reveal.text; textStyle: Theme.monoSm(); Accessible.ignored: true }
            background: Item {}
            Accessible.name: checked ? qsTr("Hide password") : qsTr("Show password")
        }
    }
}
