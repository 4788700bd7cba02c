import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The app's window: dark theme, the viewer's page on its one route.
ApplicationWindow {
    id: window
    required property ViewerHomeState home

    objectName: "appWindow"
    title: home.windowTitle
    width: 1280
    height: 860
    minimumWidth: 640
    minimumHeight: 520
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

    ViewerHomePage {
        anchors.fill: parent
        home: window.home
    }

    RecordDetailsPanel { home: window.home }
    AboutBox { home: window.home }

    // A package dragged anywhere onto the window opens as if chosen; with a
    // package open, another file is compared with its media.
    DropArea {
        id: drops
        objectName: "windowDropArea"
        anchors.fill: parent
        onEntered: (drag) => { drag.accepted = window.home.acceptsDrop(drag.urls) }
        onDropped: (drop) => {
            window.home.openFiles(drop.urls)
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
    }

    Loader {
        objectName: "pictureViewLoader"
        anchors.fill: parent
        active: window.home.pictureViewOpen
        sourceComponent: PictureView { home: window.home }
    }

    // The standard keys of a document viewer.
    Shortcut {
        sequences: [StandardKey.Open]
        enabled: window.home.canChoose
        onActivated: window.home.choosePackage()
    }
    Shortcut {
        sequences: [StandardKey.Save]
        enabled: window.home.canSave
        onActivated: window.home.save()
    }
    // Esc leaves the full-window picture, else stops what runs.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: window.home.pictureViewOpen || window.home.comparing || window.home.cancelVisible
        onActivated: window.home.escape()
    }
    Shortcut {
        sequence: "F1"
        onActivated: window.home.showAbout()
    }
    Shortcut {
        sequences: [StandardKey.Close, StandardKey.Quit]
        onActivated: window.close()
    }
}
