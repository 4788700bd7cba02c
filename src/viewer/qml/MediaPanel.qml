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
            textStyle: Theme.monoSm(root.save.failed ? StatusColor.failed : StatusColor.confirmed)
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
            textStyle: Theme.monoSm(StatusColor.failed)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    Component {
        id: imageView
        Item {
            width: parent ? parent.width : 0
            // From the header, before the picture decodes, so that the page
            // keeps its place; from the decoded picture when the header did
            // not say.
            readonly property size natural: root.media.pictureSize.width > 0 ? root.media.pictureSize
                                          : Qt.size(image.implicitWidth, image.implicitHeight)
            readonly property real aspect: natural.height > 0 ? natural.width / natural.height : 0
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
            // Where the picture will be, fitted as it will be, while it decodes.
            PicturePlaceholder {
                objectName: "picturePlaceholder"
                visible: (image.status === Image.Loading || image.status === Image.Null) && parent.aspect > 0
                width: Math.min(parent.width, parent.height * parent.aspect)
                height: parent.height
                busyText: root.media.decodingText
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
        PlayerView {
            media: root.media
            maxHeight: root.maxMediaHeight
            onStarted: root.revealRequested(root)
        }
    }
}
