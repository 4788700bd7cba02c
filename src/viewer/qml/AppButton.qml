import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The base of the screen's buttons: reachable with Tab, pressed with Space,
// Enter or Return, named for assistive technology by its label.
AbstractButton {
    id: root
    property var labelStyle: Theme.bodyMd()
    property color labelColor: labelStyle.color
    property real cornerRadius: 8
    property bool underline: false

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    horizontalPadding: 18
    verticalPadding: 10
    // Presses it as a click would: its action runs, or `clicked` is sent.
    function activate() {
        if (root.action)
            root.action.trigger(root)
        else
            root.clicked()
    }

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: root.activate()
    Keys.onReturnPressed: root.activate()
    Keys.onEnterPressed: root.activate()

    contentItem: StyledText {
        text: root.text
        textStyle: root.labelStyle
        color: root.labelColor
        font.underline: root.underline
        wrapMode: Text.NoWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.0
        Accessible.ignored: true
    }

    FocusFrame {
        shown: root.visualFocus
        cornerRadius: root.cornerRadius
    }
}
