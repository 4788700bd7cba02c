/*
 * Turns the media facts reader's JSON answer into MediaFacts: the facts to show, each with display
 * text, raw value and source, plus the parsed time, GPS position, media type and problems.
 * _fromReaderAnswer parses the bytes strictly, checks version 1 and the sizes of facts and
 * problems, and passes each fact through readFact into an Answer. The Answer keeps only known keys
 * whose values have the right type and lie in range. FactsBuilder then reads the Answer in a fixed
 * order and appends entries. Any shape fault throws the one malformed FormatError, and
 * fromReaderAnswer maps TypeMismatchError to it as well.
 */
#include "verifier/facts/media_facts.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/base/errors.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/facts/media_facts_text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace qvn {

namespace {

// More facts or problems than the reader ever writes make the answer malformed.
constexpr qsizetype maxAnswerFacts = 64;
constexpr qsizetype maxAnswerProblems = 8;

FormatError malformed() {
    return FormatError(QStringLiteral("The media facts reader's answer is malformed."));
}

bool isTextKey(const QString &key) {
    // Facts whose value must be a JSON string.
    static const QStringList keys{"cameraMake", "cameraModel", "lens",
                                  "software",   "captureTime", "creationTime",
                                  "container",  "videoCodec",  "audioCodec"};
    return keys.contains(key);
}

// The numbers a file can say, with their bounds; any other key is no number fact.
std::optional<std::pair<double, double>> numberRange(const QString &key) {
    // Bounds are inclusive. A gpsLatitude of 91 is out of range, so readFact drops it silently and
    // no GPS position is built; a string given for it makes the whole answer malformed.
    static const QHash<QString, std::pair<double, double>> ranges{
        {"gpsLatitude", {-90, 90}},
        {"gpsLongitude", {-180, 180}},
        {"pixelWidth", {1, 1e6}},
        {"pixelHeight", {1, 1e6}},
        {"orientation", {1, 8}},
        {"rotation", {0, 359}},
        {"durationMilliseconds", {0, 1e12}},
        {"frameRate", {1e-3, 1e6}},
        {"audioSampleRate", {1, 1e7}},
        {"audioChannels", {1, 1024}}};
    const auto found = ranges.constFind(key);
    if (found == ranges.constEnd())
        return std::nullopt;
    return *found;
}

// The reader's facts by key: values of the expected type, in range.
struct Answer {
    // values holds the first in-range value for each key, and sources holds the matching source
    // text, bounded for display.
    QHash<QString, QJsonValue> values;
    QHash<QString, QString> sources;

    bool has(const char *key) const { return values.contains(QLatin1String(key)); }
    QJsonValue value(const char *key) const { return values.value(QLatin1String(key)); }
    QString source(const char *key) const { return sources.value(QLatin1String(key)); }
};

void readFact(const QJsonValue &item, Answer &answer) {
    if (!item.isObject())
        throw malformed();
    const QJsonObject fact = item.toObject();
    const QString key = json::requireText(fact, QStringLiteral("key"));
    const QString source = json::requireText(fact, QStringLiteral("source"));
    const QJsonValue value = fact.value(QStringLiteral("value"));
    // A wrong type for a known key is malformed, an out-of-range number is dropped, and an unknown
    // key is skipped rather than refused.
    if (isTextKey(key)) {
        if (!value.isString())
            throw malformed();
    } else if (const auto range = numberRange(key)) {
        if (!value.isDouble())
            throw malformed();
        // The negated form drops any value that fails either bound.
        if (!(value.toDouble() >= range->first && value.toDouble() <= range->second))
            return;
    } else {
        return;
    }
    // The first fact under a key wins; later ones with that key are skipped, their source
    // included.
    if (answer.values.contains(key))
        return;
    answer.values.insert(key, value);
    answer.sources.insert(key, boundedForDisplay(source, maxFactCharacters));
}

std::optional<FileTime> parseFileTime(const QString &key, const QString &text) {
    // Accepts only YYYY-MM-DDTHH:MM:SS with an optional ±HH:MM. A trailing Z or fractional seconds
    // give no match, and such a time is not used.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(?:([+-])(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime wallClock = QDateTime::fromString(match.captured(1), Qt::ISODate);
    if (!wallClock.isValid())
        return std::nullopt;
    // The clock reading is held as UTC so that arithmetic on it ignores the local time zone and
    // its daylight-saving shifts.
    wallClock.setTimeSpec(Qt::UTC);
    FileTime time{key, wallClock, std::nullopt};
    if (!match.captured(2).isEmpty()) {
        const int minutes = match.captured(3).toInt() * 60 + match.captured(4).toInt();
        // Offsets beyond ±14:00, or with more than 59 minutes, are refused. "+05:45" gives 345
        // minutes, which is 20700 seconds; "+14:30" gives 870 minutes and is refused.
        if (minutes > 14 * 60 || match.captured(4).toInt() > 59)
            return std::nullopt;
        time.offsetSeconds = (match.captured(2) == QLatin1String("-") ? -60 : 60) * minutes;
    }
    return time;
}

// Appends MediaFact entries to m_facts from the Answer. m_answer is a reference, so the Answer
// must outlive the builder.
class FactsBuilder {
public:
    explicit FactsBuilder(const Answer &answer) : m_answer(answer) {}

    // Each entry stores the key, its label, the display value, the raw JSON and the source.
    void add(const char *key, const QString &value, const QJsonValue &raw, const QString &source) {
        m_facts.entries.append({QString::fromLatin1(key), mediaFactLabel(QString::fromLatin1(key)),
                                value, raw, source});
    }
    void addText(const char *key) {
        if (m_answer.has(key)) {
            const QString text = m_answer.value(key).toString();
            // The shown value is bounded and made display-safe; raw keeps the full string.
            add(key, displaySafeText(boundedForDisplay(text, maxFactCharacters)), text,
                m_answer.source(key));
        }
    }
    void addTime(const char *key);
    void addPair(const char *key, const char *first, const char *second);
    void addNumber(const char *key, const char *answerKey, const QString &value) {
        add(key, value, m_answer.value(answerKey), m_answer.source(answerKey));
    }
    void addPictureAndStream();

    // Moves the facts out; the builder is not used after this.
    MediaFacts take() { return std::move(m_facts); }
    MediaFacts &facts() { return m_facts; }

private:
    const Answer &m_answer;
    MediaFacts m_facts;
};

void FactsBuilder::addTime(const char *key) {
    // Only the first time that parses is kept. Because captureTime is tried first, creationTime is
    // used only when the capture time is absent or does not parse.
    if (!m_answer.has(key) || m_facts.time)
        return;
    const QString text = m_answer.value(key).toString();
    const std::optional<FileTime> time = parseFileTime(QString::fromLatin1(key), text);
    if (!time)
        return;
    m_facts.time = time;
    add(key, fileTimeText(*time), text, m_answer.source(key));
}

void FactsBuilder::addPair(const char *key, const char *first, const char *second) {
    if (!m_answer.has(first) || !m_answer.has(second))
        return;
    const double a = m_answer.value(first).toDouble();
    const double b = m_answer.value(second).toDouble();
    // readFact has range-checked both coordinates, so the position holds a valid latitude and
    // longitude.
    if (qstrcmp(key, "gpsPosition") == 0) {
        m_facts.position = GeoPosition{a, b};
        add(key, positionText(*m_facts.position),
            QJsonObject{{QStringLiteral("latitude"), a}, {QStringLiteral("longitude"), b}},
            m_answer.source(first));
        return;
    }
    // Pixel sizes are cut to whole numbers, so a width of 1920.7 shows as 1920. The source is
    // taken from the first key.
    add(key, QStringLiteral("%1 × %2").arg(qint64(a)).arg(qint64(b)),
        QJsonObject{{QStringLiteral("width"), qint64(a)}, {QStringLiteral("height"), qint64(b)}},
        m_answer.source(first));
}

void FactsBuilder::addPictureAndStream() {
    for (const char *key : {"cameraMake", "cameraModel", "lens", "software"})
        addText(key);
    addTime("captureTime");
    addTime("creationTime");
    addPair("gpsPosition", "gpsLatitude", "gpsLongitude");
    addPair("pixelSize", "pixelWidth", "pixelHeight");
    if (m_answer.has("orientation"))
        addNumber("orientation", "orientation",
                  orientationText(int(m_answer.value("orientation").toDouble())));
    if (m_answer.has("rotation"))
        addNumber("rotation", "rotation",
                  QStringLiteral("%1° clockwise").arg(int(m_answer.value("rotation").toDouble())));
    if (m_answer.has("durationMilliseconds"))
        addNumber("duration", "durationMilliseconds",
                  durationText(qint64(m_answer.value("durationMilliseconds").toDouble())));
    if (m_answer.has("frameRate"))
        addNumber("frameRate", "frameRate",
                  QStringLiteral("%1 frames per second")
                      .arg(m_answer.value("frameRate").toDouble(), 0, 'g', 4));
    for (const char *key : {"container", "videoCodec", "audioCodec"})
        addText(key);
    // Either of the two values makes an audio format entry. A missing one goes in as an undefined
    // value, and the source is the sample rate's when it has one.
    if (m_answer.has("audioSampleRate") || m_answer.has("audioChannels"))
        add("audioFormat",
            audioFormatText(m_answer.value("audioSampleRate"), m_answer.value("audioChannels")),
            QJsonObject{{QStringLiteral("sampleRate"), m_answer.value("audioSampleRate")},
                        {QStringLiteral("channels"), m_answer.value("audioChannels")}},
            m_answer.source(m_answer.has("audioSampleRate") ? "audioSampleRate" : "audioChannels"));
}

} // namespace

std::optional<QDateTime> FileTime::utc() const {
    // A time without a zone names no instant. Otherwise the offset is subtracted: 08:08:09 at
    // +3600 seconds is 07:08:09 UTC.
    if (!offsetSeconds)
        return std::nullopt;
    return wallClock.addSecs(-*offsetSeconds);
}

MediaFacts MediaFacts::fromReaderAnswer(QByteArrayView bytes) {
    try {
        // The json helpers' type errors become the same malformed error as every other shape
        // fault.
        return _fromReaderAnswer(bytes);
    } catch (const TypeMismatchError &) {
        throw malformed();
    }
}

MediaFacts MediaFacts::_fromReaderAnswer(QByteArrayView bytes) {
    const QJsonValue root = json::parseStrictJson(bytes);
    if (!root.isObject())
        throw malformed();
    const QJsonObject object = root.toObject();
    if (json::requireInteger(object, QStringLiteral("v")) != 1)
        throw malformed();
    // problems may be absent. toArray() of an undefined value is an empty array, so its size check
    // passes and the loop below reads nothing.
    const QJsonValue facts = object.value(QStringLiteral("facts"));
    const QJsonValue problems = object.value(QStringLiteral("problems"));
    if (!facts.isArray() || facts.toArray().size() > maxAnswerFacts ||
        !(problems.isUndefined() || problems.isArray()) ||
        problems.toArray().size() > maxAnswerProblems)
        throw malformed();
    Answer answer;
    for (const QJsonValue &item : facts.toArray())
        readFact(item, answer);

    FactsBuilder builder(answer);
    const QString mediaType = json::requireText(object, QStringLiteral("mediaType"));
    // The media type kept for comparison is bounded, while the entry's raw value keeps the full
    // text; an empty type adds no entry.
    builder.facts().mediaType = boundedForDisplay(mediaType, maxFactCharacters);
    if (!mediaType.isEmpty())
        builder.add("mediaType", displaySafeText(builder.facts().mediaType), mediaType,
                    QStringLiteral("file contents"));
    builder.addPictureAndStream();
    // Problems are read after the facts, and any problem that is not a string makes the answer
    // malformed.
    for (const QJsonValue &problem : problems.toArray()) {
        if (!problem.isString())
            throw malformed();
        builder.facts().problems << boundedForDisplay(problem.toString(), maxFactCharacters);
    }
    return builder.take();
}

// A linear search that returns the first entry with the key. The pointer points into entries and
// is valid only while entries is unchanged.
const MediaFact *MediaFacts::find(QStringView key) const {
    for (const MediaFact &entry : entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

} // namespace qvn
