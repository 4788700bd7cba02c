#pragma once

#include <QString>

namespace qvn {

// A text taken from a package, made safe to show: bidirectional marks,
// embeddings, overrides and isolates, zero-width and other invisible format
// characters, control characters and lone surrogates (half of a character,
// as a JSON escape can name) are replaced by a visible "[U+XXXX]" so
// that they can neither reorder nor hide what is shown (the zero-width joiner
// and non-joiner stay: scripts and emoji need them). A tab becomes a space.
// With `multiline`, CR LF, CR and the Unicode line and paragraph separators
// become line feeds; otherwise every line break is shown as its code. Only for
// display: stored and saved data keep the original text.
QString displaySafeText(const QString &text, bool multiline = false);

// At most `maxCharacters` UTF-16 units of `text` (never half a surrogate
// pair), followed by "…" when anything was cut: a text from a package is laid
// out on the interface thread, and a megabyte of it would freeze the window.
QString boundedForDisplay(const QString &text, qsizetype maxCharacters);

} // namespace qvn
