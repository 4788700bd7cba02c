#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace qvn {

// The one failure of inspecting, unlocking and saving a package. Its kind says
// what went wrong; its message is the sentence for the user. Code that throws
// names the kind through one of the classes below; code that reports a failure
// catches PackageError and decides by `kind()`, once, where the failure reaches
// the user (the session, the command-line verifier).
class PackageError : public std::runtime_error {
public:
    enum class Kind {
        format,     // the package is malformed
        password,   // the key did not open the package
        integrity,  // the media is not what the package recorded
        cancelled,  // the caller cancelled the unlock
        fileSystem, // a file could not be opened, read, written or removed
        changed,    // the package on disk is no longer the one that was opened
    };

    Kind kind() const noexcept { return m_kind; }
    const QString &message() const noexcept { return m_message; }

protected:
    PackageError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message) {}

private:
    Kind m_kind;
    QString m_message;
};

// Malformed data. `message()` is the sentence shown to the user.
class FormatError final : public PackageError {
public:
    explicit FormatError(const QString &message) : PackageError(Kind::format, message) {}
};

// The password (or the key derived from it) did not open the package. Wrong
// key and damaged sealed data cannot be told apart.
class PasswordError final : public PackageError {
public:
    static QString text() {
        return QStringLiteral(
            "The password did not unlock this sealed backup. Check the password and try again.");
    }
    PasswordError() : PackageError(Kind::password, text()) {}
};

// The package opened but its media is not the recorded media.
class IntegrityError final : public PackageError {
public:
    static QString text() {
        return QStringLiteral(
            "The unlocked media does not match the fingerprint recorded in this backup.");
    }
    // `computedSha256`: the fingerprint of the media as decrypted, when the
    // whole media was read (empty when a damaged chunk stopped the read).
    explicit IntegrityError(QString computedSha256 = QString())
        : PackageError(Kind::integrity, text()), m_computedSha256(std::move(computedSha256)) {}
    const QString &computedSha256() const { return m_computedSha256; }

private:
    QString m_computedSha256;
};

// The unlock (or another long read, which names itself) was cancelled.
// Nothing of it is left behind.
class CancelledError final : public PackageError {
public:
    explicit CancelledError(const QString &message = QStringLiteral("The unlock was cancelled."))
        : PackageError(Kind::cancelled, message) {}
};

// A file could not be opened, read, written or removed. Carries the path and
// the operating system's reason.
class FileSystemError final : public PackageError {
public:
    FileSystemError(const QString &path, const QString &message)
        : PackageError(Kind::fileSystem, message), m_path(path) {}
    const QString &path() const noexcept { return m_path; }

private:
    QString m_path;
};

// The package's file no longer holds the header and meta read when it was
// opened: what would be checked is not what was shown.
class PackageChangedError final : public PackageError {
public:
    static QString text() {
        return QStringLiteral("The package changed on disk after it was opened. Open it again.");
    }
    PackageChangedError() : PackageError(Kind::changed, text()) {}
};

// Below the package failures: misuse of a reader.

// A required JSON key is absent or null, or a key holds a value of the wrong
// JSON type. Not a format error: it carries no message of the system's own.
class TypeMismatchError : public std::runtime_error {
public:
    explicit TypeMismatchError(const QString &key, const QString &expected)
        : std::runtime_error(
              QStringLiteral("JSON key '%1' is not a %2").arg(key, expected).toStdString()),
          m_key(key) {}
    const QString &key() const noexcept { return m_key; }

private:
    QString m_key;
};

// A value outside a function's domain. Names the argument and keeps the value.
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(const QString &name, const QString &value, const QString &message)
        : std::invalid_argument(
              (name.isEmpty()
                   ? message
                   : QStringLiteral("Invalid argument (%1): %2: %3").arg(name, message, value))
                  .toStdString()),
          m_name(name), m_value(value), m_message(message) {}
    const QString &name() const noexcept { return m_name; }
    const QString &value() const noexcept { return m_value; }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_name;
    QString m_value;
    QString m_message;
};

} // namespace qvn
