#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qvn::json {

// A strict check of JSON text (RFC 8259) before Qt's lenient parser reads it.
//
// The text must be exactly one JSON value, optionally surrounded by whitespace
// (space, tab, line feed, carriage return only). Refused besides plain syntax
// errors: raw control characters (U+0000..U+001F) in strings; escapes other
// than \" \\ \/ \b \f \n \r \t and \uXXXX with four hexadecimal digits;
// numbers outside -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?;
// two members of one object with the same key after unescaping (compared as
// UTF-16, with no normalisation: "a" and "\u0061" are the same key, "é" and
// "e\u0301" are not); arrays and objects nested deeper than maxNestingDepth.
// An escaped surrogate that is not half of an escaped pair ("\ud800", what
// JavaScript writes for a string cut inside a pair) is valid JSON and is read
// as that lone UTF-16 code unit; raw bytes never encode one (strict UTF-8).
//
// The check is iterative, linear in the text's length and keeps no state
// between calls. It expects text already checked as strict UTF-8 (see
// isStrictUtf8): it does not check the bytes of multi-byte characters again.

// The deepest nesting of arrays and objects accepted; one more level is refused.
inline constexpr int maxNestingDepth = 512;

struct JsonSyntaxError {
    qsizetype offset = 0; // byte offset into the text where the fault starts
    QString reason;       // for example: duplicate key "title"

    // "Invalid JSON: <reason> at offset <offset>."
    QString message() const;
};

// None when the text is strict JSON; otherwise the first fault found.
std::optional<JsonSyntaxError> findStrictJsonError(QByteArrayView bytes);

} // namespace qvn::json
