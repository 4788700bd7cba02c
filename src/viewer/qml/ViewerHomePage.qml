import QtQuick
import QtQuick.Controls
import Quorvane.Viewer

// The one page: toolbar, the scrolling content of the current screen, the
// footer strip on the welcome screen and the legal line on every screen.
Rectangle {
    id: page
    required property ViewerHomeState home

    objectName: "viewerHomePage"
    color: Theme.background

    // In a short window the welcome screen's strip scrolls with the page, below
    // its content, so that it never takes room from the main action.
    readonly property bool stripScrolls: height < 760

    function screenComponent(screen) {
        switch (screen) {
        case ViewerHomeState.Welcome: return welcome
        case ViewerHomeState.Unlock: return unlock
        case ViewerHomeState.Match: return match
        case ViewerHomeState.Changed: return changed
        case ViewerHomeState.NotFound: return notFound
        case ViewerHomeState.Details: return details
        }
        return welcome
    }

    Toolbar {
        id: toolbar
        home: page.home
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52
    }

    Rectangle {
        objectName: "noticeBar"
        z: 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        height: noticeText.implicitHeight + 16
        visible: page.home.notice !== ""
        color: "#1A2230"
        StyledText {
            id: noticeText
            objectName: "notice"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            anchors.verticalCenter: parent.verticalCenter
            text: page.home.notice
            textStyle: Theme.monoSm()
            Accessible.role: Accessible.AlertMessage
        }
    }

    Flickable {
        id: pageScroll
        objectName: "pageScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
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
            sourceComponent: page.screenComponent(page.home.screen)
        }
        FooterStrip {
            id: scrollingStrip
            y: content.item ? content.item.implicitHeight : 0
            width: pageScroll.width
            visible: page.home.screen === ViewerHomeState.Welcome && page.stripScrolls
        }

        // Keeps the control that has keyboard focus in view.
        function reveal(item) {
            if (!item || !content.item)
                return
            let p = item
            while (p && p !== content.item)
                p = p.parent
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

    Connections {
        target: page.home
        // A new screen starts at the top, at once; the same screen keeps its place.
        function onScrollToTop() { pageScroll.contentY = 0 }
    }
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
            visible: page.home.screen === ViewerHomeState.Welcome && !page.stripScrolls
        }
        LegalFooter { width: parent.width }
    }

    Component { id: welcome; WelcomeScreen { home: page.home } }
    Component { id: unlock; UnlockScreen { home: page.home } }
    Component { id: match; MatchScreen { home: page.home } }
    Component { id: changed; ChangedScreen { home: page.home } }
    Component { id: notFound; NotFoundScreen { home: page.home } }
    Component { id: details; DetailsScreen { home: page.home } }
}
