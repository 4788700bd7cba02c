import QtQuick
import QtQuick.Controls
import QtMultimedia
import Quorvane.Viewer

// The player of a verified clip: its picture (video), why it does not play,
// and one row of controls: Play, Pause or Replay, where the clip is, its
// time, mute and volume. While any of them has the focus, Space plays and
// pauses, Left and Right seek and Up and Down change the volume.
Column {
    id: player
    required property MediaModel media
    required property real maxHeight
    // The button made a new player: the panel brings it into view.
    signal started()
    readonly property var playback: media.playback

    objectName: "player"
    width: parent ? parent.width : 0
    spacing: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: media.kind === MediaModel.Audio ? qsTr("Audio player") : qsTr("Video player")
    Accessible.description: playback.description
    Keys.onPressed: (event) => { event.accepted = player.playback.handleKey(event.key) }

    // The picture sink is attached as soon as a video player exists,
    // before it loads; the picture shows once it has initialised.
    Loader {
        id: videoLoader
        active: player.playback.player !== null && player.media.kind === MediaModel.Video
        visible: player.playback.showVideo
        readonly property real aspect: player.playback.videoAspect
        readonly property real boxWidth: Math.min(parent.width, (player.maxHeight - controls.height) * aspect)
        width: visible ? boxWidth : 0
        height: visible ? boxWidth / aspect : 0
        sourceComponent: VideoOutput {
            id: video
            objectName: "videoOutput"
            fillMode: VideoOutput.PreserveAspectFit
            Accessible.role: Accessible.Animation
            Accessible.name: qsTr("Verified video")
            function attach() {
                const source = player.playback.player
                if (source && source.videoOutput !== video)
                    source.videoOutput = video
            }
            Component.onCompleted: attach()
            Connections {
                target: player.playback
                function onPlayerChanged() { video.attach() }
            }
            TapHandler {
                onTapped: {
                    player.playback.toggle()
                    toggleButton.forceActiveFocus()
                }
            }
        }
    }
    StyledText {
        objectName: "playbackNotice"
        width: parent.width
        visible: text !== ""
        text: player.playback.failureText
        textStyle: Theme.monoSm(StatusColor.failed)
        Accessible.role: Accessible.AlertMessage
    }
    Row {
        id: controls
        width: parent.width
        spacing: 10
        topPadding: 8
        PlaybackButton {
            id: toggleButton
            objectName: "playButton"
            text: player.playback.toggleText
            glyph: player.playback.toggleIcon
            onClicked: {
                if (player.playback.toggle())
                    player.started()
            }
        }
        // Where the clip is and how long it is, mute and volume.
        Row {
            objectName: "playbackControls"
            anchors.verticalCenter: toggleButton.verticalCenter
            visible: player.playback.initialised && player.playback.failureText === ""
            width: controls.width - toggleButton.width - controls.spacing
            spacing: 10
            MediaSlider {
                id: positionBar
                objectName: "positionBar"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(80, parent.width - timeLabel.width - muteButton.width - volumeBar.width - 3 * parent.spacing)
                from: 0
                to: Math.max(1, player.playback.duration)
                value: player.playback.position
                enabled: player.playback.duration > 0
                onMoved: player.playback.seek(value)
                Accessible.name: qsTr("Position")
                Keys.priority: Keys.BeforeItem
                Keys.onPressed: (event) => { event.accepted = player.playback.handleKey(event.key) }
            }
            StyledText {
                id: timeLabel
                objectName: "playbackTime"
                anchors.verticalCenter: parent.verticalCenter
                text: player.playback.timeText
                textStyle: Theme.monoSm()
                wrapMode: Text.NoWrap
            }
            ToolButton {
                id: muteButton
                objectName: "muteButton"
                anchors.verticalCenter: parent.verticalCenter
                text: player.playback.muted ? qsTr("Unmute") : qsTr("Mute")
                onClicked: player.playback.toggleMute()
            }
            MediaSlider {
                id: volumeBar
                objectName: "volumeBar"
                anchors.verticalCenter: parent.verticalCenter
                width: 90
                from: 0
                to: 1
                value: player.playback.volume
                onMoved: player.playback.volume = value
                Accessible.name: qsTr("Volume")
                Keys.priority: Keys.BeforeItem
                Keys.onPressed: (event) => { event.accepted = player.playback.handleKey(event.key) }
            }
        }
    }
}
