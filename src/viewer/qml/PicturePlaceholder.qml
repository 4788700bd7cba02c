import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// Where a picture will be, at its final size, while it decodes: a quiet
// panel with a busy indicator, so that nothing moves when the picture comes.
Rectangle {
    id: root
    // Said to assistive technology while the picture decodes.
    property string busyText: ""

    color: SurfaceColor.readout
    border.width: 1
    border.color: Theme.withAlpha("white", 0.08)
    radius: 4
    Accessible.role: Accessible.Indicator
    Accessible.name: busyText

    BusyIndicator {
        objectName: "pictureBusy"
        anchors.centerIn: parent
        width: Math.min(48, parent.width * 0.5, parent.height * 0.5)
        height: width
        running: root.visible
        palette.dark: Theme.primary
        Accessible.ignored: true
    }
}
