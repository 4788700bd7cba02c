/*
 * Decides where verify without --save puts the media and writes the media facts section for
 * people. Media of up to 256 MiB is kept in memory so that its facts can be read. Anything longer
 * goes nowhere, and factsText then explains the missing facts by citing that limit.
 */
#include "facts_report.h"

#include "verifier/facts/media_facts_text.h"

namespace qvn::cli {

MediaOutput mediaOutputWithoutSave(const ProofPackagePreview &preview) {
    // The limit is inclusive: exactly 256 MiB, 268435456 bytes, still goes to memory.
    if (preview.length <= maxMediaKeptInMemory)
        return {MediaOutput::Kind::memory, QString()};
    return {MediaOutput::Kind::nowhere, QString()};
}

QStringList factsText(const std::optional<MediaFactsResult> &result) {
    if (!result)
        return {};
    const QString heading = mediaFactsHeading() + QStringLiteral(": ");
    // Any state but read yields a single line with the result's note; the hint about --save is
    // added only when the media was not kept.
    if (result->state != MediaFactsResult::State::read) {
        QString line = heading + result->note();
        // Shifting by 20 turns the byte limit back into MiB, so the sentence says 256.
        if (result->problem == MediaFactsResult::Problem::notKept)
            line += QStringLiteral(" Without --save, qvnproof keeps media of up to %1 MiB in "
                                   "memory to read it.")
                        .arg(maxMediaKeptInMemory >> 20);
        return {line};
    }
    QStringList lines{heading + mediaFactsLead()};
    for (const MediaFact &fact : result->facts.entries)
        lines << QStringLiteral("  %1: %2 (source: %3)").arg(fact.label, fact.value, fact.source);
    // The note line appears only when the note is non-empty.
    if (!result->note().isEmpty())
        lines << QStringLiteral("  ") + result->note();
    lines << QStringLiteral("  ") + factComparisonsLead();
    for (const FactComparison &line : result->comparisons)
        lines << QStringLiteral("  ") + line.sentence;
    return lines;
}

} // namespace qvn::cli
