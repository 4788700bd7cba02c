import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A package is open and waits for its password.
ScreenLayout {
    id: screen
    objectName: "unlockScreen"

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("FREE VIEWER"); tint: Theme.neutralColor; dot: false },
        Gap { size: 16 },
        Headline { text: qsTr("Check a Quorvane") },
        Gap { size: 14 },
        StyledText {
            objectName: "fingerprint"
            width: parent.width
            text: screen.home.fingerprint
            textStyle: Theme.mono(12)
            wrapMode: Text.WrapAnywhere
            Accessible.name: qsTr("Fingerprint ") + text
        },
        Gap { size: 10; visible: slowNotice.visible },
        StyledText {
            id: slowNotice
            objectName: "slowUnlockNotice"
            width: parent.width
            visible: text.length > 0
            text: screen.home.slowUnlockNotice
            textStyle: Theme.monoSm()
        },
        Gap { size: 18 },
        PasswordField { home: screen.home },
        Gap { size: 14 },
        Item {
            width: parent.width
            implicitHeight: unlockRow.height
            height: implicitHeight
            Row {
                id: unlockRow
                spacing: 12
                Column {
                    spacing: 6
                    PrimaryButton {
                        id: unlockButton
                        objectName: "unlockButton"
                        text: screen.home.unlockLabel
                        enabled: screen.home.canUnlock
                        onClicked: screen.home.unlock()
                    }
                    ProgressBar {
                        objectName: "unlockProgress"
                        visible: screen.home.progressVisible
                        width: unlockButton.width
                        height: 3
                        from: 0
                        to: 1
                        value: screen.home.progress
                        Accessible.name: qsTr("Unlock progress")
                        background: Rectangle { implicitHeight: 3; color: Theme.withAlpha("white", 0.12); radius: 1.5 }
                        contentItem: Item {
                            implicitHeight: 3
                            Rectangle {
                                width: parent.width * screen.home.progress
                                height: parent.height
                                radius: 1.5
                                color: Theme.primary
                            }
                        }
                    }
                }
                OutlinedButton {
                    objectName: "cancelUnlockButton"
                    visible: screen.home.cancelVisible
                    text: qsTr("Cancel")
                    onClicked: screen.home.cancelUnlock()
                }
            }
        },
        Gap { size: 12; visible: screen.home.hasError },
        StyledText {
            objectName: "unlockError"
            width: parent.width
            visible: screen.home.hasError
            text: screen.home.errorText
            textStyle: Theme.monoSm(Theme.failedColor)
            Accessible.role: Accessible.AlertMessage
        },
        Gap { size: 12; visible: screen.home.offersReopen },
        OutlinedButton {
            objectName: "reopenButton"
            visible: screen.home.offersReopen
            enabled: !screen.home.busy
            text: qsTr("Open it again")
            onClicked: screen.home.reopen()
        },
        Gap { size: 16; visible: comparison.visible },
        ComparisonPanel { id: comparison; home: screen.home },
        Gap { size: 16 },
        LinkButton {
            objectName: "startOverButton"
            text: qsTr("Back to start")
            enabled: !screen.home.busy
            onClicked: screen.home.startOver()
        }
    ]

    rightContent: [
        DropZone { home: screen.home }
    ]
}
