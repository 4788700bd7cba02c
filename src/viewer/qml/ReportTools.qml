import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// "Save report…" under a verdict, and how the last report save ended.
Column {
    id: root
    required property ViewerHomeState home

    objectName: "reportTools"
    width: parent ? parent.width : implicitWidth
    spacing: 8

    OutlinedButton {
        objectName: "saveReportButton"
        text: qsTr("Save report…")
        enabled: root.home.canSaveReport
        onClicked: root.home.saveReport()
        ToolTip.text: qsTr("Save what was checked as a PDF, or as JSON with a name ending in .json")
        ToolTip.visible: hovered
        ToolTip.delay: 600
    }
    StyledText {
        objectName: "reportMessage"
        width: parent.width
        visible: text !== ""
        text: root.home.reportMessage
        textStyle: Theme.monoSm(root.home.reportFailed ? Theme.failedColor : Theme.matchColor)
        Accessible.role: Accessible.AlertMessage
    }
}
