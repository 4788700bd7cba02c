#pragma once

#include "verifier/base/errors.h"

#include <QString>

#include <utility>

namespace qvn {

// The sentence for package data that parsed but holds a value of the wrong
// type or out of range; `key` names the value when it is known.
QString malformedValueText(const QString &key = {});

// Runs `read` over package data: a value of the wrong type or out of range
// found there is a malformed package (FormatError), not a failure of the
// program. Every other failure passes through.
template <typename Read>
auto readingPackageData(Read &&read) -> decltype(std::forward<Read>(read)()) {
    try {
        return std::forward<Read>(read)();
    } catch (const TypeMismatchError &error) {
        throw FormatError(malformedValueText(error.key()));
    } catch (const InvalidArgumentError &) {
        throw FormatError(malformedValueText());
    }
}

} // namespace qvn
