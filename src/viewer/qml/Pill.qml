import QtQuick
import Quorvane.Viewer

Rectangle {
    id: root
    property string text
    property bool soon: false

    objectName: "pill"
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.withAlpha("white", 0.20)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    StyledText {
        id: label
        anchors.centerIn: parent
        text: root.text
        textStyle: Theme.body(12, root.soon ? StatusColor.soon : "white")
        wrapMode: Text.NoWrap
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.0
        Accessible.ignored: true // the pill says it
    }
}
