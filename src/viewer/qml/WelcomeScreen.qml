import QtQuick
import Quorvane.Viewer

// Nothing is open.
ScreenLayout {
    id: screen
    objectName: "welcomeScreen"

    property bool showHowChecking: true

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("FREE VIEWER"); tint: StatusColor.neutral; dot: false },
        Gap { size: 16 },
        Headline { text: qsTr("What if the file everyone trusts isn't the original?") },
        Gap { size: 16 },
        Paragraph { objectName: "welcomeLead"; text: qsTr("Months later, check a copy against its Quorvane record.") },
        Gap { size: 10 },
        StyledText {
            objectName: "welcomeMatchLine"
            width: parent.width
            textFormat: Text.RichText
            textStyle: Theme.body(14.5)
            text: Theme.span(qsTr("Match:"), Theme.strong(14.5)) + Theme.span(qsTr(" same file. "), Theme.body(14.5))
                  + Theme.span(qsTr("No match:"), Theme.strong(14.5)) + Theme.span(qsTr(" it changed."), Theme.body(14.5))
            Accessible.name: qsTr("Match: same file. No match: it changed.")
        },
        Gap { size: 10 },
        Paragraph {
            objectName: "welcomeAbout"
            text: qsTr("QuorvaneFile Viewer opens a .qvnproof package and checks it: SHA-256 fingerprint match, plus that the record is signed by the owner address in the record. It does not change your files.")
        },
        Gap { size: 12 },
        Disclaimer {},
        Gap { size: 24 },
        Buttons {
            primaryAction: screen.actions.open
            busy: screen.controller.busy
            primaryLabel: qsTr("Check a Quorvane")
            secondaryLabel: qsTr("How checking works")
            secondaryIsLink: true
            primaryName: "checkQuorvaneButton"
            secondaryName: "howCheckingWorksLink"
            onSecondaryClicked: screen.showHowChecking = !screen.showHowChecking
        }
    ]

    rightContent: [
        DropZone {
            action: screen.actions.open
            status: screen.controller.statusText
        },
        Gap { size: 20; visible: screen.showHowChecking },
        Card {
            objectName: "howCheckingCard"
            dark: true
            visible: screen.showHowChecking
            StyledText {
                objectName: "cardTitle"
                width: parent.width
                text: qsTr("How checking works").toUpperCase()
                textStyle: Theme.mono(11)
                Accessible.role: Accessible.Heading
            }
            Gap { size: 12 }
            CardText { text: qsTr("1. You Quorvane a file when it matters — fingerprint + a record signed by the owner address.") }
            Gap { size: 8 }
            CardText { text: qsTr("2. You keep the .qvnproof package with the file. Copies travel. Edits happen.") }
            Gap { size: 8 }
            CardText { text: qsTr("3. Later, drop the .qvnproof here. Same fingerprint = same bytes. Different fingerprint = it changed.") }
        }
    ]
}
