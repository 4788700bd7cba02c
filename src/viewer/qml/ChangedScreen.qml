import QtQuick
import Quorvane.Viewer

// The File check failed.
ScreenLayout {
    id: screen
    objectName: "changedScreen"

    property bool showChangedMeaning: true

    CheckLinesModel { id: checks; session: screen.controller.session }
    ReportModel {
        id: report
        session: screen.controller.session
        files: screen.controller.files
        savedTo: screen.controller.save.savedTo
        packages: screen.controller.packages
    }

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("CHANGED"); tint: StatusColor.changed },
        Gap { size: 16 },
        Headline {
            text: qsTr("This copy does not match its Quorvane record.")
            Accessible.name: qsTr("Verdict: ") + text
            announced: true
        },
        Gap { size: 16 },
        Paragraph {
            objectName: "changedLead"
            text: qsTr("The file in this .qvnproof has a different SHA-256 fingerprint than the record. This copy is not byte-for-byte the same as the Quorvaned file.")
        },
        Gap { size: 10 },
        Paragraph {
            objectName: "changedTamper"
            text: qsTr("Quorvaning is tamper-evident: it doesn’t stop edits. It shows whether a copy still matches the record.")
        },
        Gap { size: 16 },
        Fingerprint {
            objectName: "recordedFingerprint"
            label: qsTr("Recorded fingerprint")
            value: checks.recordedFingerprint
        },
        Gap { size: 8; visible: computedFingerprint.visible },
        // Absent when a damaged part stopped the read before the whole
        // media was decrypted: then no fingerprint was computed.
        Fingerprint {
            id: computedFingerprint
            objectName: "computedFingerprint"
            label: qsTr("Fingerprint of this copy")
            value: checks.computedFingerprint
        },
        Gap { size: 20 },
        Readout {
            objectName: "readout"
            rows: [
                { label: qsTr("Result"), value: qsTr("No match") },
                { label: qsTr("Fingerprint"), value: qsTr("Does not match record") },
                { label: qsTr("What it means"), value: qsTr("This copy has changed") }
            ]
        },
        Gap { size: 24 },
        Buttons {
            primaryAction: screen.actions.open
            busy: screen.controller.busy
            primaryLabel: qsTr("Check another file")
            secondaryLabel: qsTr("What “changed” means")
            primaryName: "checkAnotherButton"
            secondaryName: "changedMeaningButton"
            onSecondaryClicked: screen.showChangedMeaning = !screen.showChangedMeaning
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
            lineColor: StatusColor.changed
            label: qsTr("CHANGED")
            fillColor: Theme.withAlpha(StatusColor.changed, 0.12)
            labelColor: StatusColor.changed
            size: 200
        },
        Gap { size: 20; visible: screen.showChangedMeaning },
        Card {
            objectName: "changedMeaningCard"
            dark: true
            visible: screen.showChangedMeaning
            CardTitle { text: qsTr("What “changed” means") }
            Gap { size: 8 }
            CardText { text: qsTr("A match means the same bytes. No match means at least one byte is different — a re-export, a crop, an edit, a different version, or another alteration. The Viewer reports the comparison; it does not say who changed the file or why. It also checks that the record is signed by the owner address in the record.") }
            Gap { size: 8 }
            CardText {
                text: qsTr("The signature shows the record hasn’t been edited since it was signed. It doesn’t identify who the owner is.")
                textStyle: Theme.body(13, SurfaceColor.mutedText)
            }
        },
        Gap { size: 20 },
        CardText { objectName: "ownRecordLine"; text: qsTr("Want a record of your own files going forward?") },
        Gap { size: 4 },
        CardText { objectName: "ownRecordApps"; size: 12.5; text: qsTr("QuorvaneCam (phone) · QuorvaneFile for Mac 0.1.4"); textStyle: Theme.body(12.5, SurfaceColor.mutedText) },
        Gap { size: 10 },
        Pills {}
    ]
}
