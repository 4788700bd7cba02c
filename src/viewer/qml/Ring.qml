import QtQuick
import Quorvane.Viewer

// The seal-like badge of a result: a cross-hair, a circle, a faint inner circle
// and a pill-shaped tag with the label.
Item {
    id: root
    property color lineColor: StatusColor.match
    property string label
    property color fillColor: "transparent"
    property color labelColor: lineColor
    property real size: 200

    width: size + 40
    height: size + 40
    Accessible.role: Accessible.Graphic
    Accessible.name: label

    Rectangle {
        width: parent.width
        height: 1
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.withAlpha("white", 0.07)
    }
    Rectangle {
        width: 1
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        color: Theme.withAlpha("white", 0.07)
    }
    Rectangle {
        objectName: "ringCircle"
        width: root.size
        height: root.size
        radius: root.size / 2
        anchors.centerIn: parent
        color: "transparent"
        border.width: 1
        border.color: root.lineColor
    }
    Rectangle {
        width: root.size - 56
        height: root.size - 56
        radius: width / 2
        anchors.centerIn: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.withAlpha("white", 0.08)
    }
    Rectangle {
        objectName: "ringTag"
        anchors.centerIn: parent
        width: tag.implicitWidth + 32
        height: tag.implicitHeight + 14
        radius: height / 2
        border.width: 1
        border.color: root.lineColor
        color: root.fillColor.a === 0 ? Theme.background : root.fillColor

        StyledText {
            id: tag
            objectName: "ringLabel"
            anchors.centerIn: parent
            text: root.label
            textStyle: Theme.mono(14, root.labelColor, 2.0)
            wrapMode: Text.NoWrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
            Accessible.ignored: true // the ring says it
        }
    }
}
