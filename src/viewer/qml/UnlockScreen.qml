import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A package is open and waits for its password.
ScreenLayout {
    id: screen
    objectName: "unlockScreen"

    readonly property UnlockModel unlock: controller.unlock

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("FREE VIEWER"); tint: StatusColor.neutral; dot: false },
        Gap { size: 16 },
        Headline { text: qsTr("Check a Quorvane") },
        Gap { size: 14 },
        StyledText {
            objectName: "fingerprint"
            width: parent.width
            // As copied; shown in groups that wrap between them.
            readonly property string fingerprint: screen.unlock.fingerprint
            text: DigestText.grouped(fingerprint)
            textStyle: Theme.mono(12)
            wrapMode: Text.WordWrap
            Accessible.name: qsTr("Fingerprint ") + fingerprint
        },
        Gap { size: 10; visible: slowNotice.visible },
        StyledText {
            id: slowNotice
            objectName: "slowUnlockNotice"
            width: parent.width
            visible: text.length > 0
            text: screen.unlock.slowNotice
            textStyle: Theme.monoSm()
        },
        Gap { size: 18 },
        PasswordField {
            id: password
            unlock: screen.unlock
        },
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
                        text: screen.unlock.buttonLabel
                        enabled: screen.unlock.canUnlock
                        onClicked: password.submit()
                    }
                    ProgressBar {
                        objectName: "unlockProgress"
                        visible: screen.unlock.progressVisible
                        width: unlockButton.width
                        height: 3
                        from: 0
                        to: 1
                        value: screen.unlock.progress
                        Accessible.name: qsTr("Unlock progress")
                        background: Rectangle { implicitHeight: 3; color: Theme.withAlpha("white", 0.12); radius: 1.5 }
                        contentItem: Item {
                            implicitHeight: 3
                            Rectangle {
                                width: parent.width * screen.unlock.progress
                                height: parent.height
                                radius: 1.5
                                color: Theme.primary
                            }
                        }
                    }
                }
                OutlinedButton {
                    objectName: "cancelUnlockButton"
                    visible: screen.unlock.running
                    text: qsTr("Cancel")
                    onClicked: screen.unlock.cancel()
                }
            }
        },
        Gap { size: 12; visible: unlockError.visible },
        StyledText {
            id: unlockError
            objectName: "unlockError"
            width: parent.width
            visible: text !== ""
            text: screen.controller.errorText
            textStyle: Theme.monoSm(StatusColor.failed)
            Accessible.role: Accessible.AlertMessage
        },
        Gap { size: 12; visible: screen.controller.offersReopen },
        OutlinedButton {
            objectName: "reopenButton"
            visible: screen.controller.offersReopen
            enabled: !screen.controller.busy
            text: qsTr("Open it again")
            onClicked: screen.controller.reopen()
        },
        Gap { size: 16; visible: comparison.visible },
        ComparisonPanel {
            id: comparison
            comparison: screen.controller.comparison
            onRevealRequested: (item) => screen.revealRequested(item)
        },
        Gap { size: 16 },
        LinkButton {
            objectName: "startOverButton"
            text: qsTr("Back to start")
            enabled: !screen.controller.busy
            onClicked: screen.controller.done()
        }
    ]

    rightContent: [
        DropZone {
            action: screen.actions.open
            status: screen.controller.statusText
        }
    ]
}
