import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The bar at the top: shield, title, the record details and comparison of
// an open package, the two buttons that open the chooser, and About.
Rectangle {
    id: root
    required property ViewerHomeState home

    objectName: "toolbar"
    implicitHeight: 52
    color: "#0E1116"

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Image {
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
            objectName: "toolbarTitle"
            text: qsTr("QuorvaneFile Viewer")
            textStyle: Theme.bodyMd(Theme.neutralColor)
            wrapMode: Text.NoWrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Heading
        }
        StyledText {
            objectName: "packageName"
            visible: text !== ""
            text: root.home.packageName
            textStyle: Theme.mono(12)
            elide: Text.ElideMiddle
            width: Math.min(implicitWidth, root.width * 0.35)
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Open package ") + text
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        ToolButton {
            objectName: "recordDetailsButton"
            visible: root.home.canShowRecordDetails
            text: qsTr("Record details")
            onClicked: root.home.showRecordDetails()
        }
        ToolButton {
            objectName: "compareFileButton"
            visible: root.home.canShowRecordDetails
            enabled: root.home.canCompare
            text: qsTr("Compare a file…")
            onClicked: root.home.compareFile()
            ToolTip.text: qsTr("Check whether a file is the media sealed in this package")
            ToolTip.visible: hovered
            ToolTip.delay: 600
        }
        ToolButton {
            objectName: "toolCheckQuorvane"
            text: qsTr("Check a Quorvane")
            enabled: !root.home.busy
            onClicked: root.home.choosePackage()
            ToolTip.text: qsTr("Choose a package to check (Ctrl+O)")
            ToolTip.visible: hovered
            ToolTip.delay: 600
        }
        ToolButton {
            objectName: "toolChoosePackage"
            text: qsTr("Choose .qvnproof…")
            enabled: !root.home.busy
            onClicked: root.home.choosePackage()
            ToolTip.text: qsTr("Choose a package to check (Ctrl+O)")
            ToolTip.visible: hovered
            ToolTip.delay: 600
        }
        ToolButton {
            objectName: "aboutButton"
            text: qsTr("About")
            onClicked: root.home.showAbout()
            ToolTip.text: qsTr("About this viewer (F1)")
            ToolTip.visible: hovered
            ToolTip.delay: 600
        }
    }
    Hairline { anchors.bottom: parent.bottom }
}
