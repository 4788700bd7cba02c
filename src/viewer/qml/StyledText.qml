import QtQuick
import Quorvane.Viewer

// A text in one style of the theme. Plain text unless told otherwise, so that
// nothing taken from a package can be read as markup.
Text {
    property var textStyle: Theme.bodyText

    font.family: textStyle.family
    font.pointSize: textStyle.pointSize
    font.weight: textStyle.weight
    font.letterSpacing: textStyle.letterSpacing
    lineHeightMode: Text.FixedHeight
    lineHeight: textStyle.lineHeightPx
    color: textStyle.color
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
