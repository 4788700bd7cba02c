/*
 * Maps the viewer's state onto which of its six screen contents to show, and gives each content a
 * printable name. The session overload reads nothing but the session's verdict, so two sessions
 * with the same verdict always show the same content.
 */
#include "verifier/session/viewer_screen.h"

#include "verifier/session/viewer_session.h"

namespace qvn {

QString toString(ViewerScreen screen) {
    switch (screen) {
    case ViewerScreen::welcome:
        return QStringLiteral("ViewerScreen.welcome");
    case ViewerScreen::unlock:
        return QStringLiteral("ViewerScreen.unlock");
    case ViewerScreen::match:
        return QStringLiteral("ViewerScreen.match");
    case ViewerScreen::changed:
        return QStringLiteral("ViewerScreen.changed");
    case ViewerScreen::notFound:
        return QStringLiteral("ViewerScreen.notFound");
    case ViewerScreen::details:
        return QStringLiteral("ViewerScreen.details");
    }
    // Reached only for a value outside the enumeration, which gets an empty name.
    return {};
}

ViewerScreen viewerScreenFor(ProofVerdict verdict) {
    switch (verdict) {
    case ProofVerdict::nothingOpen:
        return ViewerScreen::welcome;
    case ProofVerdict::notFound:
        return ViewerScreen::notFound;
    case ProofVerdict::locked:
        return ViewerScreen::unlock;
    case ProofVerdict::match:
        return ViewerScreen::match;
    case ProofVerdict::changed:
        return ViewerScreen::changed;
    case ProofVerdict::notConfirmed:
        return ViewerScreen::details;
    }
    // A verdict outside the enumeration falls back to the welcome content.
    return ViewerScreen::welcome;
}

ViewerScreen viewerScreenFor(const ViewerSession &session) {
    return viewerScreenFor(session.verdict());
}

} // namespace qvn
