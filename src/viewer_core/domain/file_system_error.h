#pragma once

#include <QString>

#include <stdexcept>

namespace qvn {

// A file could not be opened, read, written or removed. Carries the path and the
// operating system's reason; it is not a format error and no layer converts it.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString &path, const QString &message)
        : std::runtime_error(message.toStdString()), m_path(path), m_message(message) {}
    const QString &path() const noexcept { return m_path; }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_path;
    QString m_message;
};

} // namespace qvn
