#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qvn {

// Which of several files handed over at once (dropped, given on the command
// line, forwarded by a second launch) is opened: the first that is taken for
// a package, by its extension or its header. The rest are left out, in order.
struct PackageChoice {
    std::optional<QString> package;
    QStringList leftOut;

    // Reads the start of files without an extension match; blocking only as
    // far as reading a regular file blocks.
    static PackageChoice among(const QStringList &files);

    friend bool operator==(const PackageChoice &, const PackageChoice &) = default;
};

} // namespace qvn
