import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// "Media facts": what the verified media says about itself, each fact with
// where in the file it was read, then one line on each point it was compared
// with the package. Observations, not checks: nothing here is coloured or
// marked as a check, and none of it changes the verdict. While the facts are
// read, or when they were not, one line says so.
Column {
    id: root
    required property MediaFactsModel facts

    objectName: "mediaFactsSection"
    width: parent ? parent.width : implicitWidth
    visible: facts.available
    spacing: 0
    Accessible.role: Accessible.Grouping
    Accessible.name: facts.heading

    StyledText {
        objectName: "mediaFactsTitle"
        width: parent.width
        text: root.facts.heading
        textStyle: Theme.strong(18)
        Accessible.role: Accessible.Heading
    }
    Gap { size: 6 }
    StyledText {
        objectName: "mediaFactsLead"
        width: parent.width
        visible: text !== ""
        text: root.facts.lead
        textStyle: Theme.body(13, SurfaceColor.mutedText)
    }
    Row {
        spacing: 10
        visible: noteText.text !== ""
        topPadding: 6
        width: parent.width
        BusyIndicator {
            objectName: "mediaFactsBusy"
            visible: root.facts.reading
            running: visible
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
        StyledText {
            id: noteText
            objectName: "mediaFactsNote"
            width: parent.width - (root.facts.reading ? 30 : 0)
            text: root.facts.note
            textStyle: Theme.monoSm()
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: root.facts.reading ? Accessible.StatusBar : Accessible.StaticText
        }
    }
    Repeater {
        model: root.facts
        delegate: MediaFactRow {}
    }
    Gap { size: 16; visible: comparisonsLead.visible }
    StyledText {
        id: comparisonsLead
        objectName: "factComparisonsLead"
        width: parent.width
        visible: text !== ""
        text: root.facts.comparisonsLead
        textStyle: Theme.body(13, SurfaceColor.mutedText)
        Accessible.role: Accessible.Heading
    }
    Repeater {
        model: root.facts.comparisons
        delegate: Item {
            id: line
            required property string key
            required property string sentence
            required property string outcome
            objectName: "factComparison_" + key
            width: parent ? parent.width : 0
            height: sentenceText.implicitHeight + 8
            TextEdit {
                id: sentenceText
                objectName: "factComparisonText"
                y: 8
                width: parent.width
                text: line.sentence
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                activeFocusOnTab: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: "white"
                selectionColor: Theme.primary
                font.family: Theme.bodyMd().family
                font.pointSize: Theme.bodyMd().pointSize
                Accessible.role: Accessible.StaticText
                Accessible.name: line.sentence
                Keys.onPressed: (event) => {
                    if (event.matches(StandardKey.Copy)) {
                        Clipboard.copy(text, selectedText)
                        event.accepted = true
                    }
                }
            }
        }
    }
}
