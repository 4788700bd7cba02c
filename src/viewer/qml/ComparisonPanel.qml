import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A loose file compared with the package's sealed media: progress and Cancel
// while it runs, then the answer with both fingerprints.
Column {
    id: root
    required property ViewerHomeState home

    objectName: "comparisonPanel"
    width: parent ? parent.width : implicitWidth
    visible: home.comparing || home.hasComparison
    spacing: 8

    // A comparison that starts or ends below the fold is scrolled into view.
    readonly property bool running: home.comparing
    readonly property string answer: home.comparisonText
    onRunningChanged: Qt.callLater(root.reveal)
    onAnswerChanged: Qt.callLater(root.reveal)
    function reveal() {
        if (!visible)
            return
        for (let p = parent; p; p = p.parent) {
            if (p.objectName === "pageScroll") {
                p.reveal(root)
                return
            }
        }
    }

    Row {
        spacing: 12
        visible: root.home.comparing
        StyledText {
            objectName: "comparingText"
            text: qsTr("Comparing the file with the sealed media…")
            textStyle: Theme.monoSm()
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
        }
        OutlinedButton {
            objectName: "cancelComparisonButton"
            text: qsTr("Cancel")
            onClicked: root.home.cancelComparison()
        }
    }
    ProgressBar {
        objectName: "comparisonProgress"
        visible: root.home.comparisonProgressVisible
        width: Math.min(parent.width, 320)
        from: 0
        to: 1
        value: root.home.comparisonProgress
        Accessible.name: qsTr("Comparison progress")
    }
    StyledText {
        objectName: "comparisonFile"
        width: parent.width
        visible: root.home.hasComparison
        text: root.home.comparisonFileName
        textStyle: Theme.mono(12)
    }
    StyledText {
        objectName: "comparisonText"
        width: parent.width
        visible: root.home.hasComparison
        text: root.home.comparisonText
        textStyle: Theme.strong(15)
        color: root.home.comparisonFailed ? Theme.failedColor : "white"
        Accessible.role: Accessible.AlertMessage
    }
    StyledText {
        objectName: "comparisonFileFingerprint"
        width: parent.width
        visible: text !== ""
        text: root.home.comparisonFileFingerprint === "" ? "" : qsTr("File: ") + root.home.comparisonFileFingerprint
        textStyle: Theme.mono(12)
        wrapMode: Text.WrapAnywhere
    }
    StyledText {
        objectName: "comparisonPackageFingerprint"
        width: parent.width
        visible: text !== ""
        text: root.home.comparisonPackageFingerprint === "" ? "" : qsTr("Sealed media: ") + root.home.comparisonPackageFingerprint
        textStyle: Theme.mono(12)
        wrapMode: Text.WrapAnywhere
    }
}
