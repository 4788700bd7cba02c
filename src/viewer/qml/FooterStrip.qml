import QtQuick
import Quorvane.Viewer

// The band under the welcome screen: the line of the makers' apps and where to
// get them. The store labels move below the text when they do not fit beside it.
Rectangle {
    id: root
    objectName: "footerStrip"
    readonly property real side: 28
    readonly property bool stacked: textColumn.implicitWidth + 24 + pills.implicitWidth > width - 2 * side

    implicitHeight: (stacked ? textColumn.height + 10 + pills.height : Math.max(textColumn.height, pills.height)) + 28
    color: SurfaceColor.bar

    Hairline { anchors.top: parent.top }

    Column {
        id: textColumn
        x: root.side
        y: 14
        spacing: 2
        StyledText {
            objectName: "footerTitle"
            text: qsTr("Protect what matters. Prove what hasn't changed.")
            textStyle: Theme.strong(13)
            wrapMode: Text.NoWrap
        }
        StyledText {
            objectName: "footerText"
            text: qsTr("Create Quorvanes with QuorvaneCam (iPhone & Android) or QuorvaneFile for Mac.")
            textStyle: Theme.body(12.5)
            wrapMode: Text.NoWrap
        }
    }
    Pills {
        id: pills
        width: implicitWidth
        x: root.stacked ? root.side : root.width - root.side - width
        y: root.stacked ? textColumn.y + textColumn.height + 10 : 14 + (textColumn.height - height) / 2
    }
}
