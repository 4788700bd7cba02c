import QtQuick
import Quorvane.Viewer

// Unlocked, but not a full match: the check lines speak for themselves.
ScreenLayout {
    id: screen
    objectName: "detailsScreen"

    CheckLinesModel { id: checks; session: screen.controller.session }
    MediaFactsModel { id: mediaFacts; session: screen.controller.session }
    ReportModel {
        id: report
        session: screen.controller.session
        files: screen.controller.files
        savedTo: screen.controller.save.savedTo
        packages: screen.controller.packages
    }

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: qsTr("CHECKED AGAINST ITS QUORVANE RECORD"); tint: StatusColor.neutral; dot: false },
        Gap { size: 16 },
        Headline {
            objectName: "detailsSummary"
            text: checks.summary
            textStyle: Theme.strong(16)
            announced: true
        },
        Gap { size: 14 },
        Column {
            objectName: "checkLines"
            width: parent.width
            Repeater {
                model: checks
                delegate: Column {
                    required property string text
                    required property color color
                    width: parent ? parent.width : 0
                    CheckLine { text: parent.text; lineColor: parent.color }
                    Gap { size: 10 }
                }
            }
        },
        Gap { size: 14 },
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
}
