#pragma once

#include <QCoreApplication>

namespace qvn::test {

// Delivers every event posted so far on this thread, and the ones that those
// post in turn, without running timers or waiting: a check that something did
// not happen, made after it, has seen everything the code under test queued.
inline void deliverPostedEvents() {
    // A posted call may post its answer, which may post the next step; no
    // chain in the code under test is deeper than this.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace qvn::test
