import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The app's window: dark theme, the viewer's page on its one route, the panels
// over it (record details, About, the full-window picture) and the actions
// that its buttons, menu items and keys share.
ApplicationWindow {
    id: window
    required property ViewerController controller

    // Which panel is over the page: view state, kept here.
    property bool pictureViewOpen: false

    objectName: "appWindow"
    title: controller.windowTitle
    width: 1280
    height: 860
    minimumWidth: AppAbout.minimumWindowSize.width
    minimumHeight: AppAbout.minimumWindowSize.height
    color: Theme.background
    font.family: Theme.bodyText.family
    font.pixelSize: Theme.bodyText.pixelSize
    palette.window: Theme.background
    palette.windowText: Theme.onSurface
    palette.base: Theme.surface
    palette.text: Theme.onSurface
    palette.button: Theme.surface
    palette.buttonText: Theme.onSurface
    palette.highlight: Theme.primary
    palette.highlightedText: Theme.onPrimary
    palette.placeholderText: Theme.withAlpha("white", 0.5)

    // The actions of the window, declared once: buttons, menu items and the
    // standard keys of a document viewer all run these.
    Action {
        id: openAction
        text: qsTr("Choose .qvnproof…")
        shortcut: StandardKey.Open
        enabled: !window.controller.busy
        onTriggered: window.controller.choosePackage()
    }
    Action {
        id: saveAction
        text: qsTr("Save verified media")
        shortcut: StandardKey.Save
        enabled: window.controller.save.canSave
        onTriggered: window.controller.save.save()
    }
    Action {
        id: compareAction
        text: qsTr("Compare a file…")
        enabled: window.controller.comparison.canCompare
        onTriggered: window.controller.comparison.compareFile()
    }
    Action {
        id: recordDetailsAction
        text: qsTr("Record details")
        enabled: window.controller.packageOpen
        onTriggered: recordDetails.open()
    }
    Action {
        id: viewPictureAction
        text: qsTr("View larger")
        enabled: window.controller.media.pictureAllowed
        onTriggered: window.pictureViewOpen = true
    }
    Action {
        id: aboutAction
        text: qsTr("About")
        shortcut: "F1"
        onTriggered: about.open()
    }
    // Esc leaves the full-window picture, else stops what runs.
    Action {
        id: cancelAction
        text: qsTr("Cancel")
        shortcut: StandardKey.Cancel
        enabled: window.pictureViewOpen || window.controller.comparison.running
                 || window.controller.unlock.running
        onTriggered: {
            if (window.pictureViewOpen)
                window.pictureViewOpen = false
            else
                window.controller.escape()
        }
    }
    Shortcut {
        sequences: [StandardKey.Close, StandardKey.Quit]
        onActivated: window.close()
    }

    WindowActions {
        id: actions
        open: openAction
        save: saveAction
        compare: compareAction
        recordDetails: recordDetailsAction
        viewPicture: viewPictureAction
        about: aboutAction
    }

    // While a panel is over the page, the page is hidden and drawn from a
    // picture of itself, so that assistive technology finds only the panel.
    ViewerHomePage {
        id: homePage
        anchors.fill: parent
        controller: window.controller
        actions: actions
        visible: !about.visible && !recordDetails.visible
    }
    ShaderEffectSource {
        anchors.fill: homePage
        sourceItem: homePage
        visible: !homePage.visible
    }

    RecordDetailsPanel {
        id: recordDetails
        session: window.controller.session
        available: window.controller.packageOpen
    }
    AboutBox {
        id: about
        title: AppAbout.aboutTitle
        licences: AppAbout.licencesText
    }

    // A package dragged anywhere onto the window opens as if chosen; with a
    // package open, another file is compared with its media.
    DropArea {
        id: drops
        objectName: "windowDropArea"
        anchors.fill: parent
        property string hint: ""
        onEntered: (drag) => {
            drag.accepted = window.controller.acceptsDrop(drag.urls)
            hint = drag.accepted ? window.controller.dropHint(drag.urls) : ""
        }
        onDropped: (drop) => {
            window.controller.openFiles(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }
    Rectangle {
        objectName: "dropHighlight"
        anchors.fill: parent
        anchors.margins: 4
        visible: drops.containsDrag
        color: Theme.withAlpha(Theme.primary, 0.08)
        radius: 10
        border.width: 2
        border.color: Theme.primary
        Rectangle {
            anchors.centerIn: parent
            width: dropHint.implicitWidth + 40
            height: dropHint.implicitHeight + 20
            radius: height / 2
            color: SurfaceColor.panel
            border.width: 1
            border.color: Theme.primary
            StyledText {
                id: dropHint
                objectName: "dropHint"
                anchors.centerIn: parent
                text: drops.hint
                textStyle: Theme.body(15, Theme.onSurface)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    Loader {
        objectName: "pictureViewLoader"
        anchors.fill: parent
        active: window.pictureViewOpen && window.controller.media.kind === MediaModel.Image
        sourceComponent: PictureView {
            media: window.controller.media
            onCloseRequested: window.pictureViewOpen = false
        }
    }
    // The full-window picture closes by itself when the media changes.
    Connections {
        target: window.controller.media
        function onMediaChanged() { window.pictureViewOpen = false }
    }
}
