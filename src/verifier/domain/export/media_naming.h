#pragma once

#include <QString>

namespace qvn {

// The save name of version-1 media: the title in lower case with every run of
// characters other than a-z and 0-9 turned into one "_", one "_" trimmed from
// each end, "quorvanecam_media" when nothing is left, then the MIME extension.
// Only the first 4,096 characters of a longer title are used.
QString downloadNameFor(const QString &mime, const QString &title);

// The file name extension (with its dot) of the first known fragment that the
// lower-case MIME type contains; ".bin" when none does.
QString extensionForMime(const QString &mime);

} // namespace qvn
