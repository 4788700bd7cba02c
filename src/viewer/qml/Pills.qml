import QtQuick
import Quorvane.Viewer

// Small bordered store labels in a wrapping row (gaps 8); not controls.
Item {
    id: root
    property bool store: true
    property bool mac: true

    width: parent ? parent.width : implicitWidth
    implicitWidth: (store ? appStore.implicitWidth + googlePlay.implicitWidth + 16 : 0)
                   + (mac ? macDownload.implicitWidth : 0)
    implicitHeight: flow.implicitHeight
    height: implicitHeight

    Flow {
        id: flow
        width: root.width
        spacing: 8
        Pill { id: appStore; visible: root.store; text: qsTr("App Store") }
        Pill { id: googlePlay; visible: root.store; text: qsTr("Google Play") }
        Pill { id: macDownload; visible: root.mac; text: qsTr("Mac download · Coming Soon"); soon: true }
    }
}
