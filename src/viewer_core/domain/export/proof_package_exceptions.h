/*
 * Defines the three exceptions that inspection and unlocking pass to the session: a format failure
 * that carries its own message, and password and integrity failures whose fixed sentences are
 * given both as a QString by text() and as a C string by what().
 */
#pragma once

#include <QString>

#include <exception>

namespace qvn {

// The three failures that reach the session from inspection and unlocking.

class ProofPackageFormatException : public std::exception {
public:
    explicit ProofPackageFormatException(QString message)
        : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    // m_message is declared before m_what, so it is initialised first; the constructor builds
    // m_what from it, and swapping these two lines would read an unconstructed string.
    QString m_message;
    std::string m_what;
};

class ProofPackagePasswordException : public std::exception {
public:
    static QString text() {
        return QStringLiteral(
            "The password did not unlock this sealed backup. Check the password and try again.");
    }
    // Returns a string literal, so what() needs no stored member and cannot throw; its sentence
    // must stay equal to text().
    const char *what() const noexcept override {
        return "The password did not unlock this sealed backup. Check the password and try again.";
    }
};

class ProofPackageIntegrityException : public std::exception {
public:
    static QString text() {
        return QStringLiteral(
            "The unlocked media does not match the fingerprint recorded in this backup.");
    }
    const char *what() const noexcept override {
        return "The unlocked media does not match the fingerprint recorded in this backup.";
    }
};

} // namespace qvn
