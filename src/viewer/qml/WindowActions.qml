import QtQuick
import QtQuick.Controls

// The window's actions, handed to the page and its screens so that every
// button, menu item and key that opens, saves or compares runs the same one.
QtObject {
    property Action open
    property Action save
    property Action compare
    property Action recordDetails
    property Action viewPicture
    property Action about
}
