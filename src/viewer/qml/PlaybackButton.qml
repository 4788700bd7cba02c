import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The player's one button: Play, Pause or Replay with its icon, as the
// player says. As wide as its longest label, so nothing moves when it changes.
PrimaryButton {
    id: root
    // "play", "pause" or "replay".
    property string glyph: "play"

    horizontalPadding: 18
    verticalPadding: 9
    implicitWidth: Math.max(118, implicitContentWidth + leftPadding + rightPadding)

    contentItem: Row {
        spacing: 8
        PlaybackGlyph {
            objectName: "playbackGlyph"
            anchors.verticalCenter: parent.verticalCenter
            kind: root.glyph
            color: root.labelColor
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textStyle: root.labelStyle
            color: root.labelColor
            wrapMode: Text.NoWrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
            Accessible.ignored: true
        }
    }
}
