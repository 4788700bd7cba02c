/*
 * Turns a failure caught as a std::exception_ptr into the sentence the window shows.
 * packageFailureText rethrows the failure and chooses by its type: a file-system failure gets
 * advice that depends on whether its path is the package's own, a package failure keeps its own
 * message and kind, and anything else becomes a general sentence with no kind. The save, report
 * and comparison texts put the bare reason from reasonOf inside a fixed sentence of advice.
 */
#include "verifier/session/failure_text.h"

#include <QFileInfo>

namespace qvn {

namespace {

QString fileSystemText(const FileSystemError &error, const QString &packagePath) {
    // A failure whose path is the package's own concerns reading the package; any other path is
    // taken to be the viewer's private copy of the media.
    if (isAboutPackage(error, packagePath))
        return QStringLiteral("%1. Check that the package is still there and that you may read "
                              "it, then open it again.")
            .arg(error.message());
    return QStringLiteral("%1. The viewer could not write its private copy of the media; make "
                          "room in the temporary folder and try again.")
        .arg(error.message());
}

QString unexpectedText(const QString &what) {
    return QStringLiteral("Something went wrong: %1. Try again; if it happens again, the package "
                          "may be damaged.")
        .arg(what);
}

} // namespace

bool isAboutPackage(const FileSystemError &error, const QString &packagePath) {
    // absoluteFilePath resolves a relative path against the current folder but follows no links,
    // so "pkg" and "./pkg" match while a link and its target do not.
    return QFileInfo(error.path()).absoluteFilePath() == QFileInfo(packagePath).absoluteFilePath();
}

FailureText packageFailureText(std::exception_ptr failure, const QString &packagePath) {
    try {
        // Handlers are tried in order, so FileSystemError is matched ahead of the PackageError
        // handler.
        std::rethrow_exception(failure);
    } catch (const FileSystemError &error) {
        return {fileSystemText(error, packagePath), error.kind()};
    } catch (const PackageError &error) {
        return {error.message(), error.kind()};
    } catch (const std::exception &error) {
        // The message of a std::exception is read as UTF-8; leaving the kind empty marks the
        // failure as a fault of the program.
        return {unexpectedText(QString::fromUtf8(error.what())), std::nullopt};
    } catch (...) {
        return {unexpectedText(QStringLiteral("an unknown failure")), std::nullopt};
    }
}

namespace {

// Only the reason, with no advice, for the callers to place inside their own sentences.
QString reasonOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const PackageError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("an unknown failure");
    }
}

} // namespace

QString saveFailureText(std::exception_ptr failure) {
    return QStringLiteral("The media was not saved (%1). Choose another folder or name and try "
                          "again.")
        .arg(reasonOf(failure));
}

QString reportFailureText(std::exception_ptr failure) {
    return QStringLiteral("The report was not saved (%1). Choose another folder or name and try "
                          "again.")
        .arg(reasonOf(failure));
}

QString comparisonFailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return QStringLiteral("The comparison was cancelled.");
    } catch (...) {
    }
    return QStringLiteral("The file could not be compared (%1). Check that it is still there and "
                          "that you may read it, then try again.")
        .arg(reasonOf(failure));
}

} // namespace qvn
