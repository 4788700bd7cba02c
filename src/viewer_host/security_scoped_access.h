#pragma once

#include <QUrl>

namespace qvn::host {

// Starts sandbox access to a file the user chose or the desktop handed over,
// and keeps it open until the program ends. Only macOS has such access; on
// every other system this reports false (nothing was started, nothing is needed).
bool startSecurityScopedAccess(const QUrl &url);

} // namespace qvn::host
