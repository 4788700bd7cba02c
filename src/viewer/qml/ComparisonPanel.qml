import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A loose file compared with the media the package names: progress and Cancel
// while it runs, then the answer with both fingerprints. A comparison that
// starts or ends asks to be brought into view.
Column {
    id: root
    required property ComparisonModel comparison
    signal revealRequested(Item item)

    objectName: "comparisonPanel"
    width: parent ? parent.width : implicitWidth
    visible: comparison.running || comparison.hasAnswer
    spacing: 8

    // A comparison that starts or ends below the fold is scrolled into view.
    readonly property bool running: comparison.running
    readonly property string answer: comparison.answer
    // Asked whatever `visible` says at this moment: the page reveals it a
    // moment later, once the running and answer states have both settled.
    onRunningChanged: root.revealRequested(root)
    onAnswerChanged: root.revealRequested(root)

    Row {
        spacing: 12
        visible: root.comparison.running
        StyledText {
            objectName: "comparingText"
            text: qsTr("Comparing the file with the package’s fingerprints…")
            textStyle: Theme.monoSm()
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
        }
        OutlinedButton {
            objectName: "cancelComparisonButton"
            text: qsTr("Cancel")
            onClicked: root.comparison.cancel()
        }
    }
    ProgressBar {
        objectName: "comparisonProgress"
        visible: root.comparison.progressVisible
        width: Math.min(parent.width, 320)
        from: 0
        to: 1
        value: root.comparison.progress
        Accessible.name: qsTr("Comparison progress")
    }
    StyledText {
        objectName: "comparisonFile"
        width: parent.width
        visible: root.comparison.hasAnswer
        text: root.comparison.fileName
        textStyle: Theme.mono(12)
    }
    StyledText {
        objectName: "comparisonText"
        width: parent.width
        visible: root.comparison.hasAnswer
        text: root.comparison.answer
        textStyle: Theme.strong(15)
        color: root.comparison.failed ? StatusColor.failed : "white"
        Accessible.role: Accessible.AlertMessage
    }
    StyledText {
        objectName: "comparisonFileFingerprint"
        width: parent.width
        visible: text !== ""
        text: root.comparison.fileFingerprint === "" ? "" : qsTr("File: ") + DigestText.grouped(root.comparison.fileFingerprint)
        textStyle: Theme.mono(12)
        wrapMode: Text.WordWrap
    }
    StyledText {
        objectName: "comparisonPackageFingerprint"
        width: parent.width
        visible: text !== ""
        text: root.comparison.packageFingerprint === "" ? "" : qsTr("Package’s fingerprint: ") + DigestText.grouped(root.comparison.packageFingerprint)
        textStyle: Theme.mono(12)
        wrapMode: Text.WordWrap
    }
}
