import QtQuick
import Quorvane.Viewer

// Opening failed: no record was found in the package.
ScreenLayout {
    id: screen
    objectName: "notFoundScreen"

    property bool showHowToCreate: true

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("NOT FOUND"); tint: StatusColor.notFound; hollow: true },
        Gap { size: 16 },
        Headline { text: qsTr("No Quorvane record found for this .qvnproof."); Accessible.name: qsTr("Verdict: ") + text },
        Gap { size: 16; visible: openFailure.visible },
        StyledText {
            id: openFailure
            objectName: "openFailure"
            width: parent.width
            visible: text !== ""
            text: screen.controller.openFailureText
            textStyle: Theme.monoSm(StatusColor.failed)
            Accessible.role: Accessible.AlertMessage
        },
        Gap { size: 16 },
        Paragraph {
            objectName: "notFoundLead"
            text: qsTr("We couldn’t find a Quorvane record for this package. That usually means it isn’t a valid .qvnproof, the record isn’t available here, or you’re checking a different package than the one that was Quorvaned.")
        },
        Gap { size: 10 },
        Bullet { text: qsTr("This isn’t a valid .qvnproof package.") },
        Bullet { text: qsTr("You’re checking a different package than the one that was Quorvaned.") },
        Bullet { text: qsTr("The Quorvane record isn’t available in this check.") },
        Gap { size: 16 },
        Item {
            objectName: "notFoundQuote"
            width: parent.width
            implicitHeight: quote.implicitHeight + 8
            height: implicitHeight
            Rectangle { width: 2; height: parent.height; color: StatusColor.notFound }
            StyledText {
                id: quote
                x: 14
                y: 4
                width: parent.width - 14
                text: qsTr("Not found doesn’t mean the file was altered.")
                textStyle: Theme.strong(14)
            }
        },
        Gap { size: 24 },
        Buttons {
            primaryAction: screen.actions.open
            busy: screen.controller.busy
            primaryLabel: qsTr("Check another file")
            secondaryLabel: qsTr("How to Quorvane a file")
            primaryName: "checkAnotherButton"
            secondaryName: "howToCreateButton"
            onSecondaryClicked: screen.showHowToCreate = !screen.showHowToCreate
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
        Ring {
            objectName: "ring"
            lineColor: StatusColor.notFound
            label: qsTr("NOT FOUND")
            fillColor: "transparent"
            labelColor: StatusColor.notFound
            size: 170
        },
        Gap { size: 20; visible: screen.showHowToCreate },
        Card {
            objectName: "howToCreateCard"
            visible: screen.showHowToCreate
            CardTitle { text: qsTr("How to Quorvane a file") }
            Gap { size: 8 }
            CardText { text: qsTr("Quorvane a file when it first matters. You’ll get a .qvnproof package: fingerprint plus a record signed by the owner address. Later, drop that package into this Viewer to see whether it still matches.") }
            Product {
                label: qsTr("On your phone:")
                text: qsTr("QuorvaneCam — iOS & Android, live worldwide. Quorvane photos and video as you capture them. Kept in your Archive.")
            }
            Product {
                label: qsTr("On your Mac:")
                text: qsTr("QuorvaneFile 0.1.4 — Apple Silicon, signed & notarized. Quorvane contracts, PDFs, photos, audio, video, and other files already on your computer.")
                isMac: true
            }
            Gap { size: 14 }
            StyledText { objectName: "tagline"; text: qsTr("QuorvaneIt — Preserve. Protect. Prove."); textStyle: Theme.mono(11) }
        }
    ]
}
