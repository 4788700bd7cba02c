/*
 * Gives a MediaFactsResult its stable names for the report JSON and the one line shown in place of
 * the facts, or above them. note looks at the problem first, so any problem wins over the reading
 * state and over the problems the reader listed.
 */
#include "verifier/facts/media_facts_result.h"

namespace qvn {

// notRead falls out of the switch to the return below it, so a value outside the three named
// states also ends as "notRead".
QString MediaFactsResult::stateName() const {
    switch (state) {
    case State::reading:
        return QStringLiteral("reading");
    case State::read:
        return QStringLiteral("read");
    case State::notRead:
        break;
    }
    return QStringLiteral("notRead");
}

// Problem::none gives an empty text, which mediaFactsJson writes as null.
QString MediaFactsResult::problemName() const {
    switch (problem) {
    case Problem::none:
        return QString();
    case Problem::notKept:
        return QStringLiteral("notKept");
    case Problem::noReader:
        return QStringLiteral("noReader");
    case Problem::cannotOpen:
        return QStringLiteral("cannotOpen");
    case Problem::timedOut:
        return QStringLiteral("timedOut");
    case Problem::stopped:
        return QStringLiteral("stopped");
    case Problem::unreadable:
        return QStringLiteral("unreadable");
    case Problem::cancelled:
        break;
    }
    return QStringLiteral("cancelled");
}

// Each problem fills the same opening. For example, timedOut gives "The file's own metadata was
// not read: reading it took too long."
QString MediaFactsResult::note() const {
    const QString notRead = QStringLiteral("The file's own metadata was not read: %1");
    switch (problem) {
    case Problem::none:
        break;
    case Problem::notKept:
        return notRead.arg(QStringLiteral("no copy of the media was kept to read it from."));
    case Problem::noReader:
        return notRead.arg(QStringLiteral("its reader, qvn-media-facts, is not installed."));
    case Problem::cannotOpen:
        return notRead.arg(QStringLiteral("the verified media could not be opened."));
    case Problem::timedOut:
        return notRead.arg(QStringLiteral("reading it took too long."));
    case Problem::stopped:
        return notRead.arg(QStringLiteral("its reader stopped on this file."));
    case Problem::unreadable:
        return notRead.arg(QStringLiteral("its reader's answer could not be understood."));
    case Problem::cancelled:
        return notRead.arg(QStringLiteral("the reading was cancelled."));
    }
    // Only reached with Problem::none. A result still reading shows the progress line. Facts that
    // were read, but with reader problems, get the partial note. Anything else gets no note.
    if (state == State::reading)
        return QStringLiteral("Reading what the file itself says…");
    if (!facts.problems.isEmpty())
        return QStringLiteral("Part of the file's own metadata could not be read.");
    return QString();
}

} // namespace qvn
