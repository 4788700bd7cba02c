import QtQuick

// Empty space of a given height in a column.
Item {
    property real size: 0
    width: 1
    height: size
}
