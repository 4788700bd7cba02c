#pragma once

#include "verifier/domain/export/proof_package_restorer.h"

#include <QByteArray>
#include <QString>

namespace qvn::cli {

// What the header of an open package says, as text for people (package texts
// made safe to show) or as one JSON object; both end with a newline.
QByteArray inspectText(const QString &package, const ProofPackagePreview &preview);
QByteArray inspectJson(const QString &package, const ProofPackagePreview &preview);

// A package that did not open: {"package": ..., "error": ...}.
QByteArray inspectFailureJson(const QString &package, const QString &error);

} // namespace qvn::cli
