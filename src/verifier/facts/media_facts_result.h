#pragma once

#include "verifier/facts/fact_comparison.h"
#include "verifier/facts/media_facts.h"

#include <QList>
#include <QString>

namespace qvn {

// The "Media facts" of verified media: still being read, read (the facts and
// their comparisons with the package), or not read and why. A plain value.
struct MediaFactsResult {
    enum class State { reading, read, notRead };
    enum class Problem {
        none,
        notKept,    // the unlock kept no copy of the media to read
        noReader,   // qvn-media-facts is not installed beside the program
        cannotOpen, // the verified media could not be opened
        timedOut,   // the reader took longer than its time
        stopped,    // the reader ended without an answer (crashed, out of memory)
        unreadable, // its answer was not what it writes
        cancelled,  // the unlock's cancel came while it was read
    };

    State state = State::reading;
    Problem problem = Problem::none;
    MediaFacts facts;                  // read only
    QList<FactComparison> comparisons; // read only

    static MediaFactsResult reading() { return {}; }
    static MediaFactsResult notRead(Problem problem) { return {State::notRead, problem, {}, {}}; }
    static MediaFactsResult read(MediaFacts facts, QList<FactComparison> comparisons) {
        return {State::read, Problem::none, std::move(facts), std::move(comparisons)};
    }

    // "reading", "read", "notRead"; the problem: "notKept", "noReader", ...
    // (empty for none).
    QString stateName() const;
    QString problemName() const;
    // The line shown instead of facts while they are read or when they were
    // not: "Reading what the file itself says…", "The file's own metadata was
    // not read: reading it took longer than 10 seconds."; for facts that were
    // read, a note when a reader gave up part of the way ("Part of the file's
    // own metadata could not be read."), else empty.
    QString note() const;

    friend bool operator==(const MediaFactsResult &, const MediaFactsResult &) = default;
};

} // namespace qvn
