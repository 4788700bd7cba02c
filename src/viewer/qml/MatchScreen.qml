import QtQuick
import Quorvane.Viewer

// Unlocked; File and Signature confirmed.
ScreenLayout {
    id: screen
    objectName: "matchScreen"

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("MATCH"); tint: Theme.matchColor },
        Gap { size: 16 },
        Headline { text: qsTr("This copy matches its Quorvane record."); Accessible.name: qsTr("Verdict: ") + text },
        Gap { size: 16 },
        Paragraph {
            objectName: "matchLead"
            text: qsTr("The file in this .qvnproof has the same SHA-256 fingerprint as the record. Same fingerprint, same bytes: this copy hasn’t changed since it was Quorvaned. The record is signed by the owner address in the record.")
        },
        Gap { size: 12 },
        Disclaimer {},
        Gap { size: 20 },
        Readout {
            objectName: "readout"
            rows: [
                { label: qsTr("Result"), value: qsTr("Match") },
                { label: qsTr("Fingerprint"), value: qsTr("SHA-256") },
                { label: qsTr("Record"), value: qsTr("Signed (owner address in the record)") }
            ]
        },
        Gap { size: 24 },
        Buttons {
            home: screen.home
            primaryLabel: qsTr("Check another file")
            secondaryLabel: qsTr("Done")
            primaryName: "checkAnotherButton"
            secondaryName: "doneButton"
            onPrimaryClicked: screen.home.choosePackage()
            onSecondaryClicked: screen.home.done()
        },
        Gap { size: 16 },
        ReportTools { home: screen.home },
        Gap { size: 16; visible: comparison.visible },
        ComparisonPanel { id: comparison; home: screen.home },
        Gap { size: 20 },
        MediaPanel { home: screen.home }
    ]

    rightContent: [
        Ring {
            objectName: "ring"
            lineColor: Theme.matchColor
            label: qsTr("MATCH")
            fillColor: "#2600D26A"
            labelColor: Theme.matchColor
            size: 200
        },
        Gap { size: 20 },
        Card {
            objectName: "protectCard"
            CardTitle { text: qsTr("Protect what matters. Prove what hasn't changed.") }
            Gap { size: 8 }
            CardText { text: qsTr("You just checked a Quorvane. Next time, create one when the file first matters — on your phone or your Mac.") }
            Product {
                home: screen.home
                label: qsTr("QuorvaneCam")
                text: qsTr("photos & video the moment you capture them. Live on the App Store and Google Play, worldwide.")
            }
            Product {
                home: screen.home
                label: qsTr("QuorvaneFile for Mac")
                text: qsTr("Quorvane files already on your computer. Version 0.1.4 · Apple Silicon · signed & notarized.")
                isMac: true
            }
            Gap { size: 14 }
            StyledText { objectName: "tagline"; text: qsTr("QuorvaneIt — Preserve. Protect. Prove."); textStyle: Theme.mono(11) }
        }
    ]
}
