#include "exit_status.h"

namespace qvn::cli {

int exitStatusFor(ViewerScreen screen) {
    switch (screen) {
    case ViewerScreen::match:
        return ExitStatus::match;
    case ViewerScreen::changed:
    case ViewerScreen::details:
        return ExitStatus::notConfirmed;
    case ViewerScreen::unlock:
        return ExitStatus::locked;
    case ViewerScreen::notFound:
        return ExitStatus::notFound;
    case ViewerScreen::welcome:
        break;
    }
    // Nothing open: only reachable when the open failed in a way reported apart.
    return ExitStatus::software;
}

} // namespace qvn::cli
