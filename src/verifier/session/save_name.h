#pragma once

#include <QString>

namespace qvn {

// The name offered in the save dialog for media a package names `name`: its
// last path component only (no folders, no ".."), with bidirectional,
// invisible and control characters made visible as displaySafeText does (so
// "\u202Egpj.exe" cannot pass for "exe.jpg"), surrounding spaces trimmed, and
// at most 255 bytes of UTF-8 with the extension kept. `fallback` when nothing
// usable is left.
QString safeSaveName(const QString &name, const QString &fallback);

} // namespace qvn
