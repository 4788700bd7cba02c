import QtQuick
import Quorvane.Viewer

// Unlocked; File and Signature confirmed.
ScreenLayout {
    id: screen
    objectName: "matchScreen"

    MediaFactsModel { id: mediaFacts; session: screen.controller.session }
    ReportModel {
        id: report
        session: screen.controller.session
        files: screen.controller.files
        savedTo: screen.controller.save.savedTo
        packages: screen.controller.packages
    }

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("MATCH"); tint: StatusColor.match },
        Gap { size: 16 },
        Headline {
            text: qsTr("This copy matches its Quorvane record.")
            Accessible.name: qsTr("Verdict: ") + text
            announced: true
        },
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
            primaryAction: screen.actions.open
            busy: screen.controller.busy
            primaryLabel: qsTr("Check another file")
            secondaryLabel: qsTr("Done")
            primaryName: "checkAnotherButton"
            secondaryName: "doneButton"
            onSecondaryClicked: screen.controller.done()
        },
        Gap { size: 16 },
        ReportTools {
            canSave: report.canSave
            message: report.message
            failed: report.failed
            onSaveClicked: report.save()
            canSaveAll: report.canSaveAll
            saveAllLabel: report.saveAllLabel
            onSaveAllClicked: report.saveAll()
        },
        Gap { size: 16; visible: comparison.visible },
        ComparisonPanel {
            id: comparison
            comparison: screen.controller.comparison
            onRevealRequested: (item) => screen.revealRequested(item)
        },
        Gap { size: 20 },
        MediaPanel {
            media: screen.controller.media
            save: screen.controller.save
            saveAction: screen.actions.save
            viewPictureAction: screen.actions.viewPicture
            onRevealRequested: (item) => screen.revealRequested(item)
        },
        Gap { size: 24; visible: factsSection.visible },
        MediaFactsSection { id: factsSection; facts: mediaFacts }
    ]

    rightContent: [
        Ring {
            objectName: "ring"
            lineColor: StatusColor.match
            label: qsTr("MATCH")
            fillColor: Theme.withAlpha(StatusColor.match, 0.15)
            labelColor: StatusColor.match
            size: 200
        },
        Gap { size: 20 },
        Card {
            objectName: "protectCard"
            CardTitle { text: qsTr("Protect what matters. Prove what hasn't changed.") }
            Gap { size: 8 }
            CardText { text: qsTr("You just checked a Quorvane. Next time, create one when the file first matters — on your phone or your Mac.") }
            Product {
                label: qsTr("QuorvaneCam")
                text: qsTr("photos & video the moment you capture them. Live on the App Store and Google Play, worldwide.")
            }
            Product {
                label: qsTr("QuorvaneFile for Mac")
                text: qsTr("Quorvane files already on your computer. Version 0.1.4 · Apple Silicon · signed & notarized.")
                isMac: true
            }
            Gap { size: 14 }
            StyledText { objectName: "tagline"; text: qsTr("QuorvaneIt — Preserve. Protect. Prove."); textStyle: Theme.mono(11) }
        }
    ]
}
