#pragma once

#include "verifier/checks/proof_verdict.h"

#include <QString>

namespace qvn {

class ViewerSession;

// The six contents of the one viewer screen, in this order.
enum class ViewerScreen {
    welcome = 0,
    unlock = 1,
    match = 2,
    changed = 3,
    notFound = 4,
    details = 5
};

// "ViewerScreen." followed by the value's name.
QString toString(ViewerScreen screen);

// The content that shows a verdict.
ViewerScreen viewerScreenFor(ProofVerdict verdict);

// Which content the session's state calls for. Reads only; busy plays no part.
ViewerScreen viewerScreenFor(const ViewerSession &session);

} // namespace qvn
