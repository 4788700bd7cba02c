#pragma once

#include "verifier/facts/media_facts_result.h"

#include <QByteArray>

#include <optional>

namespace qvn {

// The "mediaFacts" value of the verification report: null when no media was
// verified, else one object. Keys, in this order: state ("reading", "read",
// "notRead"), problem (null or "notKept", "noReader", "cannotOpen",
// "timedOut", "stopped", "unreadable", "cancelled"), note (the sentence shown
// for it, or null), lead (what the facts are and are not), facts [{key,
// label, value (as read: text, number or object), display, source}],
// readerProblems [texts], comparisonsLead, comparisons [{key, outcome,
// wallClockOnly, file, package, difference, sentence}]. Texts are written as
// read, never made safe to show, except `display` and `sentence`.
QByteArray mediaFactsJson(const std::optional<MediaFactsResult> &result);

} // namespace qvn
