import QtQuick
import Quorvane.Viewer

// Unlocked, but not a full match: the check lines speak for themselves.
ScreenLayout {
    id: screen
    objectName: "detailsScreen"

    leftContent: [
        Eyebrow { objectName: "eyebrow"; text: screen.home.detailsEyebrow; tint: Theme.neutralColor; dot: false },
        Gap { size: 16 },
        StyledText {
            objectName: "detailsSummary"
            width: parent.width
            text: screen.home.detailsSummary
            textStyle: Theme.strong(16)
            Accessible.role: Accessible.Heading
        },
        Gap { size: 14 },
        Column {
            objectName: "checkLines"
            width: parent.width
            Repeater {
                model: screen.home.visibleChecks
                delegate: Column {
                    required property var modelData
                    width: parent ? parent.width : 0
                    CheckLine { line: modelData }
                    Gap { size: 10 }
                }
            }
        },
        Gap { size: 14 },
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
}
