import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// An underlined text link.
AppButton {
    id: root
    labelStyle: Theme.body(14)
    underline: true
    cornerRadius: 4
    horizontalPadding: 4
    verticalPadding: 6
    background: Item {}
}
