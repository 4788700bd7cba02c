/*
 * Keeps the facts and problems of one scan in bounded JSON arrays and writes them as one compact
 * JSON line. Each add method cleans or checks its value and hands it to add. add drops the value
 * when the list is full or the key is already present, so the first fact for a key wins across all
 * readers.
 */
#include "media_facts/fact_list.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace qvn::media_facts {

QString boundedText(const QString &text, qsizetype limit) {
    QString out;
    // Size counts UTF-16 units, so the limit is in those units.
    out.reserve(qMin(text.size(), limit));
    for (const QChar c : text) {
        if (out.size() >= limit)
            break;
        // Control characters such as tab or newline become spaces, and those at either end are
        // trimmed away below.
        out.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
    }
    // A surrogate pair cut in half is no character.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    // Trimming runs after cutting, so a 200-unit text that ends in spaces comes back shorter.
    return out.trimmed();
}

void FactList::add(const char *key, const QJsonValue &value, const char *source) {
    // Past 48 facts, or on a repeated key, the value is dropped without notice.
    if (m_facts.size() >= maxFacts || has(key))
        return;
    m_facts.append(QJsonObject{{QStringLiteral("key"), QLatin1String(key)},
                               {QStringLiteral("value"), value},
                               {QStringLiteral("source"), QLatin1String(source)}});
}

void FactList::addText(const char *key, const QString &value, const char *source) {
    const QString text = boundedText(value);
    if (!text.isEmpty())
        add(key, text, source);
}

// The bound is 2^53 = 9007199254740992. The value is stored as a double, which holds every integer
// up to that bound exactly.
void FactList::addInteger(const char *key, qint64 value, const char *source) {
    // Within the integers that a JSON reader keeps exactly.
    if (std::llabs(value) <= (qint64(1) << 53))
        add(key, double(value), source);
}

void FactList::addNumber(const char *key, double value, const char *source) {
    // NaN and infinities are dropped, so a coordinate that failed to parse never reaches the JSON.
    if (std::isfinite(value))
        add(key, value, source);
}

void FactList::addProblem(const QString &problem) {
    if (m_problems.size() < maxProblems)
        m_problems.append(boundedText(problem));
}

bool FactList::has(const char *key) const {
    const QLatin1String wanted(key);
    // This is a linear scan over at most 48 facts.
    for (const QJsonValue &fact : m_facts) {
        if (fact.toObject().value(QStringLiteral("key")).toString() == wanted)
            return true;
    }
    return false;
}

QByteArray FactList::toJson() const {
    QJsonObject out{{QStringLiteral("v"), 1},
                    {QStringLiteral("mediaType"), m_mediaType},
                    {QStringLiteral("facts"), m_facts}};
    if (!m_problems.isEmpty())
        out.insert(QStringLiteral("problems"), m_problems);
    // The trailing newline ends the single line written to standard output.
    return QJsonDocument(out).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace qvn::media_facts
