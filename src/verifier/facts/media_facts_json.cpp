/*
 * Turns an optional MediaFactsResult into the "mediaFacts" value of the verification report. Small
 * helpers write each fact and each comparison as its own JSON text. mediaFactsJson then gathers
 * those texts and the reader's problems into arrays, next to the result's state, problem and note
 * and the section's two lead lines. An empty problem name or note is written as null, not as an
 * empty string.
 */
#include "verifier/facts/media_facts_json.h"

#include "verifier/domain/json_text.h"
#include "verifier/facts/media_facts_text.h"

namespace qvn {

namespace {

// An empty text becomes none, so a result without a problem, or without a note, gets null in the
// report rather than "".
std::optional<QString> textOrNone(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// "value" is the fact as read (text, number or object) and "display" is the formatted text made
// safe to show. The keys come out in the order written here.
QByteArray factJson(const MediaFact &fact) {
    return json::object({{QLatin1String("key"), json::string(fact.key)},
                         {QLatin1String("label"), json::string(fact.label)},
                         {QLatin1String("value"), json::value(fact.raw)},
                         {QLatin1String("display"), json::string(fact.value)},
                         {QLatin1String("source"), json::string(fact.source)}});
}

// The flag is passed as ready JSON text, the bare literal true or false, because each value given
// to json::object is already JSON.
QByteArray comparisonJson(const FactComparison &line) {
    return json::object({{QLatin1String("key"), json::string(line.key)},
                         {QLatin1String("outcome"), json::string(outcomeName(line.outcome))},
                         {QLatin1String("wallClockOnly"), line.wallClockOnly ? "true" : "false"},
                         {QLatin1String("file"), json::value(line.file)},
                         {QLatin1String("package"), json::value(line.package)},
                         {QLatin1String("difference"), json::number(line.difference)},
                         {QLatin1String("sentence"), json::string(line.sentence)}});
}

} // namespace

// No result means no media was verified: the whole value is null.
QByteArray mediaFactsJson(const std::optional<MediaFactsResult> &result) {
    if (!result)
        return json::null();
    QList<QByteArray> facts;
    for (const MediaFact &fact : result->facts.entries)
        facts << factJson(fact);
    QList<QByteArray> problems;
    for (const QString &problem : result->facts.problems)
        problems << json::string(problem);
    QList<QByteArray> comparisons;
    for (const FactComparison &line : result->comparisons)
        comparisons << comparisonJson(line);
    return json::object(
        {{QLatin1String("state"), json::string(result->stateName())},
         {QLatin1String("problem"), json::string(textOrNone(result->problemName()))},
         {QLatin1String("note"), json::string(textOrNone(result->note()))},
         {QLatin1String("lead"), json::string(mediaFactsLead())},
         {QLatin1String("facts"), json::array(facts)},
         {QLatin1String("readerProblems"), json::array(problems)},
         {QLatin1String("comparisonsLead"), json::string(factComparisonsLead())},
         {QLatin1String("comparisons"), json::array(comparisons)}});
}

} // namespace qvn
