#pragma once

#include <QString>

#include <stdexcept>

namespace qvn {

// The three failure kinds that leave the format code. Only format errors carry a
// message meant for the user; the layer that knows what a failure means to the
// user converts them (the restorer into the package exceptions, the session
// into its error text).

// Malformed data. `message()` is the sentence shown to the user.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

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
