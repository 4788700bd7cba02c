/*
 * Words the user-facing sentence for a package value that cannot be read, and names the value's
 * key only when one is known.
 */
#include "verifier/domain/malformed_package.h"

namespace qvn {

QString malformedValueText(const QString &key) {
    if (key.isEmpty())
        return QStringLiteral("This package is malformed: it holds a value that cannot be read. "
                              "Ask the sender for a new copy.");
    return QStringLiteral("This package is malformed: its “%1” value cannot be read. "
                          "Ask the sender for a new copy.")
        .arg(key);
}

} // namespace qvn
