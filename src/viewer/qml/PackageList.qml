import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The packages opened in this window, once there are two: name, size and
// verdict of each, the open one marked. Beside the screen in a wide window,
// above it in a narrow one. Arrows move through them, Enter or a click opens one.
Rectangle {
    id: root
    required property PackageListModel packages
    // The window is wide enough for the list beside the screen.
    property bool wide: true

    readonly property bool beside: visible && wide
    readonly property bool above: visible && !wide

    objectName: "packageList"
    visible: packages.shown
    color: SurfaceColor.panel
    width: beside ? 280 : (parent ? parent.width : 0)
    height: above ? Math.min(title.height + list.contentHeight + 20, 176) : 0

    Accessible.role: Accessible.Pane
    Accessible.name: title.text

    Rectangle {
        // The edge towards the screen.
        anchors.right: root.beside ? parent.right : undefined
        anchors.bottom: root.above ? parent.bottom : undefined
        width: root.beside ? 1 : parent.width
        height: root.beside ? parent.height : 1
        color: Theme.withAlpha(Theme.onSurface, 0.12)
    }

    StyledText {
        id: title
        objectName: "packageListTitle"
        x: 16
        y: 14
        width: parent.width - 32
        text: root.packages.title
        textStyle: Theme.mono(11, SurfaceColor.mutedText)
        Accessible.ignored: true
    }

    ListView {
        id: list
        objectName: "packageListView"
        anchors.top: title.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        clip: true
        model: root.packages
        currentIndex: root.packages.currentRow
        activeFocusOnTab: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: title.text

        Keys.onReturnPressed: root.packages.choose(currentIndex)
        Keys.onEnterPressed: root.packages.choose(currentIndex)
        // Back to the package open now when the keyboard leaves the list.
        onActiveFocusChanged: if (!activeFocus) currentIndex = Qt.binding(() => root.packages.currentRow)

        delegate: Rectangle {
            id: entry
            required property int index
            required property string name
            required property string sizeText
            required property string verdictText
            required property bool current
            required property string accessibleName

            objectName: "packageEntry"
            width: ListView.view.width
            height: column.implicitHeight + 16
            color: current ? Theme.withAlpha(Theme.primary, 0.14)
                           : (mouse.containsMouse ? SurfaceColor.fieldHover : "transparent")
            Accessible.role: Accessible.ListItem
            Accessible.name: accessibleName
            Accessible.selected: current
            Accessible.focused: ListView.isCurrentItem && list.activeFocus
            Accessible.onPressAction: root.packages.choose(index)

            Rectangle {
                // The open package's mark.
                width: 3
                height: parent.height
                color: Theme.primary
                visible: entry.current
            }
            Column {
                id: column
                x: 16
                y: 8
                width: parent.width - 32
                spacing: 2
                StyledText {
                    objectName: "packageName"
                    width: parent.width
                    text: entry.name
                    wrapMode: Text.NoWrap
                    elide: Text.ElideMiddle
                    textStyle: Theme.strong(13)
                    Accessible.ignored: true
                }
                StyledText {
                    objectName: "packageFacts"
                    width: parent.width
                    text: entry.sizeText + " · " + entry.verdictText
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    textStyle: Theme.mono(11, SurfaceColor.mutedText)
                    Accessible.ignored: true
                }
            }
            FocusFrame {
                anchors.margins: 2
                cornerRadius: 2
                shown: entry.ListView.isCurrentItem && list.activeFocus
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                enabled: root.packages.canChoose
                cursorShape: Qt.PointingHandCursor
                onClicked: root.packages.choose(entry.index)
            }
        }
    }
}
