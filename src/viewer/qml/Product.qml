import QtQuick
import Quorvane.Viewer

// One product: a hairline, a line of label and text, and its store labels.
Column {
    id: root
    property string label
    property string text
    property bool isMac: false

    // How the label is joined to its text: a label ending in ":" by a space.
    readonly property string joiner: label.endsWith(":") ? " " : " — "

    width: parent ? parent.width : implicitWidth
    spacing: 0

    Gap { size: 14 }
    Hairline {}
    Gap { size: 12 }
    StyledText {
        objectName: "productLine"
        width: parent.width
        textFormat: Text.RichText
        text: Theme.span(root.label, Theme.strong(12.5))
              + Theme.span(root.joiner + root.text, Theme.body(12.5))
        textStyle: Theme.body(12.5)
        Accessible.name: root.label + root.joiner + root.text
    }
    Gap { size: 10 }
    Pills {
        store: !root.isMac
        mac: root.isMac
    }
}
