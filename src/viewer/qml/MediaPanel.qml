import QtQuick
import QtQuick.Controls
import QtMultimedia
import Quorvane.Viewer

// The verified media: title, description, the media in place (or Play for
// video and audio) and the button that saves it. Nothing without verified media.
Item {
    id: root
    required property MediaModel media
    required property SaveModel save
    required property Action saveAction
    required property Action viewPictureAction
    signal revealRequested(Item item)
    readonly property real maxMediaHeight: 320

    objectName: "mediaPanel"
    width: parent ? parent.width : implicitWidth
    implicitHeight: media.hasMedia ? card.implicitHeight : 0
    visible: media.hasMedia

    Card {
        id: card
        dark: true
        visible: root.media.hasMedia

        StyledText {
            objectName: "mediaTitle"
            width: parent.width
            text: root.media.title
            textStyle: Theme.monoMd()
            // An empty title still takes its line.
            height: Math.max(implicitHeight, textStyle.lineHeightPx)
        }
        Gap { size: 8; visible: root.media.description.length > 0 }
        StyledText {
            objectName: "mediaDescription"
            width: parent.width
            visible: root.media.description.length > 0
            text: root.media.description
            textStyle: Theme.bodyMd()
        }
        Gap { size: 16 }
        Item {
            id: mediaArea
            objectName: "mediaArea"
            width: parent.width
            height: Math.min(root.maxMediaHeight, loader.item ? loader.item.implicitHeight : 0)
            clip: true
            Loader {
                id: loader
                width: parent.width
                sourceComponent: root.media.kind === MediaModel.Image ? imageView
                               : root.media.kind === MediaModel.Video || root.media.kind === MediaModel.Audio ? playerView
                               : root.media.hasMedia ? noticeView : null
            }
        }
        Gap { size: 8; visible: viewLarger.visible }
        ToolButton {
            id: viewLarger
            objectName: "viewLargerButton"
            visible: root.media.pictureAllowed
            action: root.viewPictureAction
        }
        Gap { size: 16 }
        OutlinedButton {
            objectName: "saveButton"
            action: root.saveAction
            ToolTip.text: qsTr("Save a copy of the verified media (Ctrl+S)")
            ToolTip.visible: hovered && Window.active // not over a dialog, nor left behind by one
            ToolTip.delay: 600
        }
        Gap { size: 8; visible: saveMessage.visible }
        StyledText {
            id: saveMessage
            objectName: "saveMessage"
            width: parent.width
            visible: text !== ""
            text: root.save.message
            textStyle: Theme.monoSm(root.save.failed ? Theme.failedColor : Theme.confirmedColor)
            Accessible.role: Accessible.AlertMessage
        }
        Gap { size: 8; visible: openFolder.visible }
        ToolButton {
            id: openFolder
            objectName: "openFolderButton"
            visible: root.save.canOpenFolder
            text: qsTr("Open folder")
            onClicked: root.save.openFolder()
        }
        Gap { size: 8; visible: folderProblem.visible }
        StyledText {
            id: folderProblem
            objectName: "folderProblem"
            width: parent.width
            visible: text !== ""
            text: root.save.folderProblem
            textStyle: Theme.monoSm(Theme.failedColor)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    Component {
        id: imageView
        Item {
            width: parent ? parent.width : 0
            readonly property real aspect: image.implicitHeight > 0 ? image.implicitWidth / image.implicitHeight : 0
            readonly property bool refused: !root.media.pictureAllowed || image.status === Image.Error
            implicitHeight: refused ? undecodable.implicitHeight
                          : aspect > 0 ? Math.min(root.maxMediaHeight, width / aspect) : 0
            height: implicitHeight
            Image {
                id: image
                objectName: "mediaImage"
                anchors.fill: parent
                // Nothing decodes a picture whose header the probe refused.
                source: root.media.pictureAllowed ? root.media.source : ""
                // Decoded from the file at a bounded size: a huge photo is
                // never held at full resolution.
                sourceSize: root.media.decodeSize
                // Upright as the camera's orientation (EXIF) says; the
                // decode size above is the stored picture's, before turning.
                // A HEIF picture is turned by its reader already, which
                // reports its upright size and no further turn.
                autoTransform: true
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: Image.AlignLeft
                asynchronous: true
                cache: false
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: root.media.title.length > 0 ? root.media.title : qsTr("Verified image")
                MouseArea {
                    anchors.fill: parent
                    enabled: image.status === Image.Ready
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: root.viewPictureAction.trigger()
                }
            }
            StyledText {
                id: undecodable
                objectName: "mediaNotice"
                width: parent.width
                visible: parent.refused
                text: root.media.pictureRefusal !== "" ? root.media.pictureRefusal
                                                        : root.media.undecodableText
                textStyle: Theme.monoSm()
            }
        }
    }

    Component {
        id: noticeView
        StyledText {
            objectName: "mediaNotice"
            width: parent ? parent.width : 0
            text: root.media.unsupportedText
            textStyle: Theme.monoSm()
        }
    }

    Component {
        id: playerView
        Column {
            width: parent ? parent.width : 0
            spacing: 0

            // The player grows once it has initialised (the picture, the
            // controls): brought into view again then.
            Connections {
                target: root.media.playback
                function onInitialisedChanged() {
                    if (root.media.playback.initialised)
                        root.revealRequested(root)
                }
            }
            // The picture sink is attached as soon as a video player exists,
            // before it loads; the picture shows once it has initialised.
            Loader {
                id: videoLoader
                active: root.media.playback.player !== null && root.media.kind === MediaModel.Video
                visible: root.media.playback.showVideo
                readonly property real aspect: root.media.playback.videoAspect
                readonly property real boxWidth: Math.min(parent.width, (root.maxMediaHeight - 8 - playButton.height) * aspect)
                width: visible ? boxWidth : 0
                height: visible ? boxWidth / aspect : 0
                sourceComponent: VideoOutput {
                    id: video
                    objectName: "videoOutput"
                    fillMode: VideoOutput.PreserveAspectFit
                    Accessible.role: Accessible.Animation
                    Accessible.name: qsTr("Verified video")
                    function attach() {
                        const player = root.media.playback.player
                        if (player && player.videoOutput !== video)
                            player.videoOutput = video
                    }
                    Component.onCompleted: attach()
                    Connections {
                        target: root.media.playback
                        function onPlayerChanged() { video.attach() }
                    }
                }
            }
            StyledText {
                objectName: "playingAudio"
                visible: root.media.playback.showPlayingAudio
                text: root.media.playback.audioLine
                textStyle: Theme.monoSm(Theme.confirmedColor)
            }
            StyledText {
                objectName: "playbackNotice"
                width: parent.width
                visible: text !== ""
                text: root.media.playback.failureText
                textStyle: Theme.monoSm(Theme.failedColor)
                Accessible.role: Accessible.AlertMessage
            }
            // Pause and resume, where the clip is and how long it is, mute.
            Row {
                objectName: "playbackControls"
                visible: root.media.playback.initialised && root.media.playback.failureText === ""
                width: parent.width
                height: visible ? implicitHeight : 0
                spacing: 10
                topPadding: 8
                ToolButton {
                    objectName: "pauseButton"
                    anchors.verticalCenter: positionBar.verticalCenter
                    text: root.media.playback.playing ? qsTr("Pause") : qsTr("Resume")
                    onClicked: root.media.playback.togglePause()
                }
                Slider {
                    id: positionBar
                    objectName: "positionBar"
                    width: Math.max(80, parent.width - x - timeLabel.width - muteButton.width - 2 * parent.spacing)
                    from: 0
                    to: Math.max(1, root.media.playback.duration)
                    value: root.media.playback.position
                    enabled: root.media.playback.duration > 0
                    onMoved: root.media.playback.seek(value)
                    Accessible.name: qsTr("Position")
                }
                StyledText {
                    id: timeLabel
                    objectName: "playbackTime"
                    anchors.verticalCenter: positionBar.verticalCenter
                    text: root.media.playback.timeText
                    textStyle: Theme.monoSm()
                }
                ToolButton {
                    id: muteButton
                    objectName: "muteButton"
                    anchors.verticalCenter: positionBar.verticalCenter
                    text: root.media.playback.muted ? qsTr("Unmute") : qsTr("Mute")
                    onClicked: root.media.playback.toggleMute()
                }
            }
            Gap { size: 8 }
            PrimaryButton {
                id: playButton
                objectName: "playButton"
                text: qsTr("Play")
                onClicked: {
                    root.media.play()
                    root.revealRequested(root)
                }
            }
        }
    }
}
