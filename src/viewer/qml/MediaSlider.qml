import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A slider of the player (where the clip is, how loud it is): the part
// before the handle, played or loud, is highlighted.
Slider {
    id: control
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Slider

    background: Item {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 120
        implicitHeight: 4
        width: control.availableWidth
        height: implicitHeight
        Rectangle {
            objectName: "sliderTrack"
            anchors.fill: parent
            radius: 2
            color: Theme.withAlpha("white", 0.18)
        }
        Rectangle {
            objectName: "sliderPlayed"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.enabled ? Theme.primary : Theme.withAlpha("white", 0.30)
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 14
        implicitHeight: 14
        radius: 7
        color: control.pressed ? Theme.onSurface : "white"
        visible: control.enabled
    }

    FocusFrame {
        shown: control.visualFocus
        cornerRadius: 6
    }
}
