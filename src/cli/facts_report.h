#pragma once

#include "verifier/facts/media_facts_result.h"
#include "verifier/session/viewer_session.h"

#include <QStringList>

#include <optional>

namespace qvn::cli {

// Without --save, media up to this size is kept in memory (never on disk)
// while its own metadata is read; larger media is not kept at all.
inline constexpr qint64 maxMediaKeptInMemory = qint64(256) << 20;

// Where verify without --save puts the media: in memory when it is small
// enough to read its facts from, else nowhere.
MediaOutput mediaOutputWithoutSave(const ProofPackagePreview &preview);

// verify's "Media facts" lines for people, after the check lines: the lead
// line, each fact with its source, then the comparisons with the package;
// or the one line saying why there are none. Texts from the file are made
// safe to show. Empty without verified media.
QStringList factsText(const std::optional<MediaFactsResult> &result);

} // namespace qvn::cli
