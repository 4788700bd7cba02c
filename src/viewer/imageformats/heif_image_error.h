#pragma once

#include <QString>

#include <stdexcept>

namespace qvn {

// Why a HEIF picture could not be read. The image handler catches it and
// answers a failed read; the kind says which limit or fault stopped it.
class HeifImageError : public std::runtime_error {
public:
    enum class Kind {
        unreadable,  // the device could not be read
        tooLarge,    // the file or the picture is over this viewer's bounds
        damaged,     // the file's boxes or coded data are broken
        unsupported, // a coding or feature this build of libheif cannot decode
    };

    HeifImageError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString()), m_kind(kind) {}

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace qvn
