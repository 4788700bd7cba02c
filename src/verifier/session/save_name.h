#pragma once

#include <QString>

namespace qvn {

// The name offered in the save dialog for a file a package names `name`: its
// last path component only (no folders, no ".."), with bidirectional,
// invisible and control characters made visible as displaySafeText does (so
// "\u202Egpj.exe" cannot pass for "exe.jpg"), surrounding spaces and leading
// dots removed (never a hidden file such as ".bashrc"), and at most 255 bytes
// of UTF-8 with the extension kept. `fallback` when nothing usable is left.
QString safeSaveName(const QString &name, const QString &fallback);

// The same for media of the MIME type `mime`, whose extension is the one the
// type calls for, as browsers treat download names: a name whose own extension
// is one of the type's (in any letter case) keeps it; otherwise its last
// extension (if any) gives way to the type's preferred one ("contract.bin",
// application/pdf: "contract.pdf"; "holiday", image/jpeg: "holiday.jpg"). A
// type the MIME database does not know, or one without an extension of its
// own, leaves the name as safeSaveName makes it.
QString safeSaveName(const QString &name, const QString &mime, const QString &fallback);

} // namespace qvn
