import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// A primary filled button that runs `primaryAction` and a secondary outlined
// button or link, in a row that wraps (gap 12, run gap 8, items vertically
// centred). An outlined secondary is disabled while busy; a link stays enabled.
Item {
    id: root
    required property Action primaryAction
    property bool busy: false
    property string primaryLabel
    property string secondaryLabel
    property bool secondaryIsLink: false
    property string primaryName: "primaryButton"
    property string secondaryName: "secondaryButton"
    signal secondaryClicked()

    readonly property real gap: 12
    readonly property real runGap: 8
    readonly property bool wraps: primary.implicitWidth + gap + secondaryItem.implicitWidth > width
    readonly property Item secondaryItem: secondaryIsLink ? link : outlined
    readonly property real rowHeight: Math.max(primary.implicitHeight, secondaryItem.implicitHeight)

    width: parent ? parent.width : implicitWidth
    implicitHeight: wraps ? primary.implicitHeight + runGap + secondaryItem.implicitHeight : rowHeight

    PrimaryButton {
        id: primary
        objectName: root.primaryName
        action: root.primaryAction
        text: root.primaryLabel
        y: root.wraps ? 0 : (root.rowHeight - height) / 2
    }
    OutlinedButton {
        id: outlined
        objectName: root.secondaryIsLink ? "" : root.secondaryName
        visible: !root.secondaryIsLink
        text: root.secondaryLabel
        enabled: !root.busy
        x: root.wraps ? 0 : primary.width + root.gap
        y: root.wraps ? primary.height + root.runGap : (root.rowHeight - height) / 2
        onClicked: root.secondaryClicked()
    }
    LinkButton {
        id: link
        objectName: root.secondaryIsLink ? root.secondaryName : ""
        visible: root.secondaryIsLink
        text: root.secondaryLabel
        x: root.wraps ? 0 : primary.width + root.gap
        y: root.wraps ? primary.height + root.runGap : (root.rowHeight - height) / 2
        onClicked: root.secondaryClicked()
    }
}
