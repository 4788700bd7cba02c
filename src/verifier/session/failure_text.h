#pragma once

#include "verifier/base/errors.h"

#include <QString>

#include <exception>
#include <optional>

namespace qvn {

// What the window says about a failure that ended an open, an unlock or a
// save: the failure's own sentence for package failures, otherwise a sentence
// that says what happened and what the user can do.
struct FailureText {
    QString text;
    // None for a failure that is no package failure (a fault of the program).
    std::optional<PackageError::Kind> kind;
};

// True when `error` is about the package at `packagePath` itself.
bool isAboutPackage(const FileSystemError &error, const QString &packagePath);

// `packagePath`: the package being opened or unlocked.
FailureText packageFailureText(std::exception_ptr failure, const QString &packagePath);
QString saveFailureText(std::exception_ptr failure);
QString reportFailureText(std::exception_ptr failure);
QString comparisonFailureText(std::exception_ptr failure);

} // namespace qvn
