import QtQuick
import Quorvane.Viewer

// An L-shaped corner mark, 18 by 18 with 2-pixel lines, turned by `corner`
// (0 top left, 1 top right, 2 bottom right, 3 bottom left).
Item {
    id: root
    property int corner: 0
    width: 18
    height: 18
    readonly property bool atRight: corner === 1 || corner === 2
    readonly property bool atBottom: corner === 2 || corner === 3

    Rectangle {
        width: 18
        height: 2
        y: root.atBottom ? 16 : 0
        color: Theme.primary
    }
    Rectangle {
        width: 2
        height: 18
        x: root.atRight ? 16 : 0
        color: Theme.primary
    }
}
