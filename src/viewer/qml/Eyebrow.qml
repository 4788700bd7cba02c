import QtQuick
import Quorvane.Viewer

// A small upper-case label with an optional round dot before it.
Row {
    id: root
    property string text
    property color tint: StatusColor.neutral
    property bool dot: true
    property bool hollow: false

    spacing: 10
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        objectName: "eyebrowDot"
        visible: root.dot
        width: 8
        height: 8
        radius: 4
        anchors.verticalCenter: parent.verticalCenter
        color: root.hollow ? "transparent" : root.tint
        border.width: root.hollow ? 1 : 0
        border.color: root.tint
    }
    StyledText {
        objectName: "eyebrowText"
        text: root.text
        textStyle: Theme.mono(13, root.tint, 2.3)
        wrapMode: Text.NoWrap
        Accessible.ignored: true // the row says it
    }
}
