import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The bar at the top: shield, title, the record details and comparison of
// an open package, the two buttons that open the chooser, and About; in a
// narrow window all but the chooser sit in a "More" menu.
Rectangle {
    id: root
    property string appName
    property string packageName
    property bool packageOpen: false
    required property WindowActions actions

    // In a narrow window the package's actions and About move into a menu,
    // so that no button covers the title.
    readonly property real fullActionsWidth: (packageOpen
            ? recordButton.implicitWidth + compareButton.implicitWidth + 2 * actions.spacing : 0)
        + checkButton.implicitWidth + chooseButton.implicitWidth + aboutButton.implicitWidth
        + 2 * actions.spacing
    readonly property real titleWidth: shield.width + title.implicitWidth + titleRow.spacing
    readonly property bool compact: width < 20 + titleWidth + 160 + fullActionsWidth + 20

    objectName: "toolbar"
    implicitHeight: 52
    color: SurfaceColor.bar

    Row {
        id: titleRow
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Image {
            id: shield
            objectName: "shieldLogo"
            source: "qrc:/qvn/images/quorvanefile/viewer_shield.png"
            height: 18
            width: 16
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        StyledText {
            id: title
            objectName: "toolbarTitle"
            text: root.appName
            textStyle: Theme.bodyMd(StatusColor.neutral)
            wrapMode: Text.NoWrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Heading
        }
        StyledText {
            // What is left between the title and the buttons, elided in the middle.
            readonly property real room: actions.x - 16 - titleRow.x - x
            objectName: "packageName"
            visible: text !== "" && room >= 48
            text: root.packageName
            textStyle: Theme.mono(12)
            elide: Text.ElideMiddle
            width: Math.max(0, Math.min(implicitWidth, room, root.width * 0.35))
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Open package ") + text
        }
    }
    Row {
        id: actions
        objectName: "toolbarActions"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        ToolButton {
            id: recordButton
            objectName: "recordDetailsButton"
            visible: !root.compact && root.packageOpen
            action: root.actions.recordDetails
        }
        ToolButton {
            id: compareButton
            objectName: "compareFileButton"
            visible: !root.compact && root.packageOpen
            action: root.actions.compare
            ToolTip.text: qsTr("Check whether a file is the media this package names, and who signed it")
            ToolTip.visible: hovered && Window.active // not over a dialog, nor left behind by one
            ToolTip.delay: 600
        }
        ToolButton {
            id: checkButton
            objectName: "toolCheckQuorvane"
            visible: !root.compact
            action: root.actions.open
            text: qsTr("Check a Quorvane")
            ToolTip.text: qsTr("Choose a package to check (Ctrl+O)")
            ToolTip.visible: hovered && Window.active // not over a dialog, nor left behind by one
            ToolTip.delay: 600
        }
        ToolButton {
            id: chooseButton
            objectName: "toolChoosePackage"
            action: root.actions.open
            ToolTip.text: qsTr("Choose a package to check (Ctrl+O)")
            ToolTip.visible: hovered && Window.active // not over a dialog, nor left behind by one
            ToolTip.delay: 600
        }
        ToolButton {
            id: aboutButton
            objectName: "aboutButton"
            visible: !root.compact
            action: root.actions.about
            ToolTip.text: qsTr("About this viewer (F1)")
            ToolTip.visible: hovered && Window.active // not over a dialog, nor left behind by one
            ToolTip.delay: 600
        }
        ToolButton {
            id: moreButton
            objectName: "toolMoreButton"
            visible: root.compact
            text: qsTr("More")
            Accessible.name: qsTr("More actions")
            Accessible.role: Accessible.ButtonMenu
            onClicked: moreMenu.open()

            Menu {
                id: moreMenu
                objectName: "toolMoreMenu"
                y: moreButton.height + 6
                x: moreButton.width - width
                padding: 6
                background: Rectangle {
                    implicitWidth: 240
                    radius: 8
                    color: SurfaceColor.bar
                    border.width: 1
                    border.color: Theme.withAlpha("white", 0.16)
                }
                ToolMenuItem {
                    objectName: "menuRecordDetails"
                    action: root.actions.recordDetails
                }
                ToolMenuItem {
                    objectName: "menuCompareFile"
                    action: root.actions.compare
                }
                ToolMenuItem {
                    objectName: "menuAbout"
                    action: root.actions.about
                    shortcutText: "F1"
                }
            }
        }
    }
    Hairline { anchors.bottom: parent.bottom }

    component ToolMenuItem: MenuItem {
        id: item
        property string shortcutText
        leftPadding: 12
        rightPadding: 12
        contentItem: Item {
            implicitHeight: label.implicitHeight
            implicitWidth: label.implicitWidth + hint.implicitWidth + 24
            StyledText {
                id: label
                text: item.text
                textStyle: Theme.bodySm()
                color: item.enabled ? "white" : Theme.withAlpha("white", 0.38)
                wrapMode: Text.NoWrap
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
            StyledText {
                id: hint
                text: item.shortcutText
                textStyle: Theme.monoSm()
                wrapMode: Text.NoWrap
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
        background: Rectangle {
            implicitHeight: 36
            radius: 6
            color: item.highlighted ? Theme.withAlpha("white", 0.08) : "transparent"
        }
    }
}
