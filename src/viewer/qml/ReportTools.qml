import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// "Save report…" under a verdict, with one report of every package checked in
// the window once there are two, and how the last report save ended.
Column {
    id: root
    property bool canSave: false
    property string message
    property bool failed: false
    property bool canSaveAll: false
    property string saveAllLabel
    signal saveClicked()
    signal saveAllClicked()

    objectName: "reportTools"
    width: parent ? parent.width : implicitWidth
    spacing: 8

    OutlinedButton {
        objectName: "saveReportButton"
        text: qsTr("Save report…")
        enabled: root.canSave
        onClicked: root.saveClicked()
        ToolTip.text: qsTr("Save what was checked as a PDF, or as JSON with a name ending in .json")
        ToolTip.visible: hovered && Window.active // not over a dialog, nor left behind by one
        ToolTip.delay: 600
    }
    OutlinedButton {
        objectName: "saveAllReportButton"
        visible: root.canSaveAll
        text: root.saveAllLabel
        onClicked: root.saveAllClicked()
        ToolTip.text: qsTr("One report with a section for each package checked in this window")
        ToolTip.visible: hovered
        ToolTip.delay: 600
    }
    StyledText {
        objectName: "reportMessage"
        width: parent.width
        visible: text !== ""
        text: root.message
        textStyle: Theme.monoSm(root.failed ? StatusColor.failed : StatusColor.match)
        Accessible.role: Accessible.AlertMessage
    }
}
