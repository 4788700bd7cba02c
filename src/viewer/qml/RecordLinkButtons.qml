import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The record's web pages (a sealed position on the map, the anchoring
// transaction on the chain's explorer), one button each when the record has
// them. Each asks first (OpenLinkDialog); a browser that did not open is
// said below them.
Column {
    id: root
    required property RecordLinksModel links

    objectName: "recordLinks"
    width: parent ? parent.width : implicitWidth
    visible: links.count > 0 || links.message !== ""
    spacing: 8

    Flow {
        width: parent.width
        spacing: 12
        Repeater {
            model: root.links
            delegate: OutlinedButton {
                required property int index
                required property string detailKey
                required property string label
                objectName: "recordLink_" + detailKey
                text: label
                onClicked: root.links.ask(index)
            }
        }
    }
    StyledText {
        objectName: "recordLinkMessage"
        width: parent.width
        visible: text !== ""
        text: root.links.message
        textStyle: Theme.body(13, Theme.error)
        wrapMode: Text.WrapAnywhere
        Accessible.role: Accessible.AlertMessage
    }
    OpenLinkDialog {
        links: root.links
    }
}
