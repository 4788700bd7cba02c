import QtQuick
import Quorvane.Viewer

// The two columns of a screen: side by side (6 : 5, gap 48, margins 72 and
// 40) from 980 wide on, else stacked (gap 28, margins 28 and 40). Every
// screen sees the window's controller and actions, and asks the page to bring
// an item into view with `revealRequested`.
Item {
    id: root
    required property ViewerController controller
    required property WindowActions actions
    property alias leftContent: leftColumn.data
    property alias rightContent: rightColumn.data
    signal revealRequested(Item item)

    // Content widths from this one on get two columns.
    readonly property real wideLayoutMinWidth: 980
    readonly property bool wide: width >= wideLayoutMinWidth
    readonly property real side: wide ? 72 : 28
    readonly property real inner: width - 2 * side
    readonly property real columnsHeight: wide ? Math.max(leftColumn.height, rightColumn.height)
                                               : leftColumn.height + 28 + rightColumn.height

    implicitHeight: columnsHeight + 80

    Column {
        id: leftColumn
        objectName: "leftColumn"
        x: root.side
        y: 40
        width: root.wide ? (root.inner - 48) * 6 / 11 : root.inner
    }
    Column {
        id: rightColumn
        objectName: "rightColumn"
        x: root.wide ? leftColumn.x + leftColumn.width + 48 : root.side
        y: root.wide ? 40 : 40 + leftColumn.height + 28
        width: root.wide ? (root.inner - 48) * 5 / 11 : root.inner
    }
}
