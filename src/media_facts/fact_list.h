#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace qvn::media_facts {

// What the scan found in one file, in the order found, each fact with where it
// came from; written as the JSON that the viewer reads back
// (verifier/facts/media_facts.h):
//   {"v": 1, "mediaType": "image/jpeg", "facts": [{"key": ..., "value": ...,
//    "source": ...}, ...], "problems": ["..."]}
// Texts are cut to maxTextCharacters, and facts and problems beyond their
// bounds are dropped, so that no file can make the answer large.
class FactList {
public:
    static constexpr qsizetype maxTextCharacters = 200;
    static constexpr qsizetype maxFacts = 48;
    static constexpr qsizetype maxProblems = 4;

    void setMediaType(const QString &mediaType) { m_mediaType = mediaType; }
    // Empty texts are not facts; they are left out.
    void addText(const char *key, const QString &value, const char *source);
    void addInteger(const char *key, qint64 value, const char *source);
    void addNumber(const char *key, double value, const char *source);
    // A reader that gave up on the file says so here; facts found before stay.
    void addProblem(const QString &problem);

    bool has(const char *key) const;
    QByteArray toJson() const;

private:
    void add(const char *key, const QJsonValue &value, const char *source);

    QString m_mediaType;
    QJsonArray m_facts;
    QJsonArray m_problems;
};

// At most `limit` characters of `text`, with no control characters (each
// becomes a space) and no surrounding white space.
QString boundedText(const QString &text, qsizetype limit = FactList::maxTextCharacters);

} // namespace qvn::media_facts
