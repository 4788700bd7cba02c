import QtQuick
import Quorvane.Viewer

Rectangle {
    width: parent ? parent.width : 1
    height: 1
    color: Theme.withAlpha("white", 0.10)
}
