import QtQuick
import Quorvane.Viewer

// Rows of an upper-cased label and a right-aligned value, with a hairline
// between rows (none after the last).
Rectangle {
    id: root
    // [{label, value}, ...]
    property var rows: []

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight
    radius: 10
    color: SurfaceColor.readout
    border.width: 1
    border.color: Theme.withAlpha("white", 0.10)

    Column {
        id: column
        width: root.width
        Repeater {
            model: root.rows
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                objectName: "readoutRow" + index
                width: column.width
                height: Math.max(label.implicitHeight, value.implicitHeight) + 24
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ": " + modelData.value

                StyledText {
                    id: label
                    objectName: "readoutLabel"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label.toUpperCase()
                    textStyle: Theme.mono(12)
                    wrapMode: Text.NoWrap
                    Accessible.ignored: true // the row says it
                }
                StyledText {
                    id: value
                    objectName: "readoutValue"
                    x: label.x + label.width + 16
                    width: row.width - x - 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.value
                    textStyle: Theme.body(14, "white")
                    horizontalAlignment: Text.AlignRight
                    Accessible.ignored: true // the row says it
                }
                Rectangle {
                    objectName: "readoutSeparator"
                    visible: row.index < root.rows.length - 1
                    anchors.bottom: parent.bottom
                    x: 1
                    width: row.width - 2
                    height: 1
                    color: Theme.withAlpha("white", 0.08)
                }
            }
        }
    }
}
