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
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: window.home.cancelVisible
        onActivated: window.home.cancelUnlock()
    }
    Shortcut {
        sequences: [StandardKey.Close, StandardKey.Quit]
        onActivated: window.close()
    }
}
