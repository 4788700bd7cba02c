#pragma once

#include <QString>

namespace qvn {

// The program's version ("0.1.0"): the build's project version, the one
// source for the viewer, qvnproof and their reports.
QString programVersion();

} // namespace qvn
