#pragma once

#include "domain/export/proof_package_restorer.h"
#include "viewer/proof_check_result.h"

#include <QList>
#include <QString>

#include <optional>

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

// Which content the session's state calls for. Reads only; busy plays no part.
ViewerScreen viewerScreenFor(const ViewerSession &session);

// The same rule over the four fields it reads.
ViewerScreen viewerScreenFor(bool hasPreview, bool hasVerifiedMedia,
                             const QList<ProofCheckResult> &checks, bool hasError);

} // namespace qvn
