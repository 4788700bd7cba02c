import QtQuick
import Quorvane.Viewer

// A screen's heading. An `announced` one (a verdict) takes the keyboard focus
// as its screen appears, so that a screen reader says it at once; it is no
// stop of its own for Tab, which goes on from it in reading order.
StyledText {
    property bool announced: false

    objectName: "headline"
    width: parent ? parent.width : implicitWidth
    textStyle: Theme.headline()
    Accessible.role: Accessible.Heading
    Component.onCompleted: if (announced) forceActiveFocus()
    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
}
