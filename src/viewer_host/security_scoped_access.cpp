/*
 * Outside macOS nothing needs starting, so every request reports false.
 */
#include "security_scoped_access.h"

#include <QtGlobal>

#ifndef Q_OS_MACOS

namespace qvn::host {

bool startSecurityScopedAccess(const QUrl &) {
    return false;
}

} // namespace qvn::host

#endif
