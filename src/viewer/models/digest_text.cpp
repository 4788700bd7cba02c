/*
 * Splits a digest into space-separated groups of groupLength characters for display.
 */
#include "viewer/models/digest_text.h"

namespace qvn {

QString DigestText::grouped(const QString &digest) {
    QString text;
    // Reserves room for one space per group, e.g. 64 characters give 8 groups and 7 spaces.
    text.reserve(digest.size() + digest.size() / groupLength);
    for (qsizetype at = 0; at < digest.size(); at += groupLength) {
        if (at > 0)
            text.append(u' ');
        text.append(QStringView(digest).mid(at, groupLength));
    }
    return text;
}

} // namespace qvn
