import QtQuick
import QtQuick.Controls
import Quorvane.Viewer
import Quorvane.Verdicts

// The one page: toolbar, the scrolling content of the screen that shows the
// session's verdict, the footer strip on the welcome screen and the legal line
// on every screen.
Rectangle {
    id: page
    required property ViewerController controller
    required property WindowActions actions

    objectName: "viewerHomePage"
    color: Theme.background

    // In a short window the welcome screen's strip scrolls with the page, below
    // its content, so that it never takes room from the main action.
    readonly property bool stripScrolls: height < 760
    readonly property bool welcome: controller.verdict === ProofVerdict.NothingOpen

    function screenComponent(verdict) {
        switch (verdict) {
        case ProofVerdict.Locked: return unlock
        case ProofVerdict.Match: return match
        case ProofVerdict.Changed: return changed
        case ProofVerdict.NotFound: return notFound
        case ProofVerdict.NotConfirmed: return details
        }
        return welcome
    }

    Toolbar {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52
        appName: AppAbout.appName
        packageName: page.controller.packageName
        packageOpen: page.controller.packageOpen
        actions: page.actions
    }

    PackageList {
        id: packageList
        anchors.left: parent.left
        anchors.top: toolbar.bottom
        anchors.bottom: beside ? footer.top : undefined
        packages: page.controller.packages
        wide: page.width >= 1240
    }

    Rectangle {
        objectName: "noticeBar"
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        height: noticeText.implicitHeight + 16
        visible: page.controller.notice !== ""
        color: SurfaceColor.notice
        StyledText {
            id: noticeText
            objectName: "notice"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            anchors.verticalCenter: parent.verticalCenter
            text: page.controller.notice
            textStyle: Theme.monoSm()
            Accessible.role: Accessible.AlertMessage
        }
    }

    Flickable {
        id: pageScroll
        objectName: "pageScroll"
        anchors.left: packageList.beside ? packageList.right : parent.left
        anchors.right: parent.right
        anchors.top: packageList.above ? packageList.bottom : toolbar.bottom
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: (content.item ? content.item.implicitHeight : 0)
                       + (scrollingStrip.visible ? scrollingStrip.height : 0)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { objectName: "pageScrollBar" }

        Loader {
            id: content
            objectName: "screenContent"
            width: pageScroll.width
            sourceComponent: page.screenComponent(page.controller.verdict)
        }
        FooterStrip {
            id: scrollingStrip
            y: content.item ? content.item.implicitHeight : 0
            width: pageScroll.width
            visible: page.welcome && page.stripScrolls
        }

        // Brings `item` of the screen into view, with a margin.
        function reveal(item) {
            if (!item || !item.visible || !content.item)
                return
            let p = item
            while (p && p !== content.item) {
                // Laid out now, not at the next frame: what just appeared
                // (an answer, a player) has its real size and place.
                if (typeof p.forceLayout === "function")
                    p.forceLayout()
                p = p.parent
            }
            if (!p)
                return
            const top = item.mapToItem(content.item, 0, 0).y
            const bottom = top + item.height
            if (top < contentY)
                contentY = Math.max(0, top - 16)
            else if (bottom > contentY + height)
                contentY = Math.min(Math.max(0, contentHeight - height), bottom - height + 16)
        }
    }

    // A new screen starts at the top, at once; the same screen keeps its place.
    Connections {
        target: page.controller
        function onVerdictChanged() { pageScroll.contentY = 0 }
    }
    // What a screen asks to show (a comparison's answer, the player).
    Connections {
        target: content.item
        ignoreUnknownSignals: true
        function onRevealRequested(item) { Qt.callLater(pageScroll.reveal, item) }
    }
    // Keeps the control that has keyboard focus in view.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { pageScroll.reveal(page.Window.activeFocusItem) }
    }

    Column {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        FooterStrip {
            width: parent.width
            visible: page.welcome && !page.stripScrolls
        }
        LegalFooter { width: parent.width }
    }

    Component { id: welcome; WelcomeScreen { controller: page.controller; actions: page.actions } }
    Component { id: unlock; UnlockScreen { controller: page.controller; actions: page.actions } }
    Component { id: match; MatchScreen { controller: page.controller; actions: page.actions } }
    Component { id: changed; ChangedScreen { controller: page.controller; actions: page.actions } }
    Component { id: notFound; NotFoundScreen { controller: page.controller; actions: page.actions } }
    Component { id: details; DetailsScreen { controller: page.controller; actions: page.actions } }
}
