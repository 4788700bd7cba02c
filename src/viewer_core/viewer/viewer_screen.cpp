/*
 * Maps the session's state to one of the six screen contents and gives each content its qualified
 * name.
 */
#include "viewer/viewer_screen.h"

#include "viewer/viewer_session.h"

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
    // Reached only for a value outside the enum; gives an empty string.
    return {};
}

namespace {

// The first line with that name counts and later duplicates are ignored; null when no line
// matches.
const ProofCheckResult *firstNamed(const QList<ProofCheckResult> &checks, QLatin1String name) {
    for (const ProofCheckResult &line : checks) {
        if (line.name == name)
            return &line;
    }
    return nullptr;
}

bool hasStatus(const ProofCheckResult *line, QLatin1String status) {
    return line && line->status == status;
}

} // namespace

ViewerScreen viewerScreenFor(bool hasPreview, bool hasVerifiedMedia,
                             const QList<ProofCheckResult> &checks, bool hasError) {
    const ProofCheckResult *file = firstNamed(checks, QLatin1String("File"));
    const ProofCheckResult *signature = firstNamed(checks, QLatin1String("Signature"));
    // A failed File check wins over everything else, even with no preview or with an error.
    if (hasStatus(file, QLatin1String("failed")))
        return ViewerScreen::changed;
    // Without a preview, the error flag alone picks notFound or welcome.
    if (!hasPreview)
        return hasError ? ViewerScreen::notFound : ViewerScreen::welcome;
    // match needs verified media and both File and Signature confirmed; verified media with
    // anything less, such as Signature unchecked, gives details, and no verified media gives
    // unlock.
    if (hasVerifiedMedia && hasStatus(file, QLatin1String("confirmed")) &&
        hasStatus(signature, QLatin1String("confirmed")))
        return ViewerScreen::match;
    return hasVerifiedMedia ? ViewerScreen::details : ViewerScreen::unlock;
}

ViewerScreen viewerScreenFor(const ViewerSession &session) {
    return viewerScreenFor(session.preview().has_value(), session.verifiedMedia().has_value(),
                           session.checks(), session.error().has_value());
}

} // namespace qvn
