// Reading qvn-media-facts' answer: the facts of a file as the "Media facts"
// section shows them, and answers that are not what the reader writes.

#include "facts_fixture.h"
#include "verifier/base/errors.h"
#include "verifier/facts/media_facts.h"
#include "verifier/facts/media_facts_text.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// A typical photo answer. The negative longitude checks that the sign survives into the display
// text, and orientation 6 checks the rotation wording.
QJsonArray photoFacts() {
    return {answerFact("cameraMake", "Acme", "EXIF Make"),
            answerFact("cameraModel", "Harbour 7", "EXIF Model"),
            answerFact("captureTime", "2024-03-05T08:08:09+01:00",
                       "EXIF DateTimeOriginal and OffsetTimeOriginal"),
            answerFact("gpsLatitude", 48.85837, "EXIF GPSLatitude and GPSLongitude"),
            answerFact("gpsLongitude", -2.294481, "EXIF GPSLatitude and GPSLongitude"),
            answerFact("pixelWidth", 4032, "image header"),
            answerFact("pixelHeight", 3024, "image header"),
            answerFact("orientation", 6, "EXIF Orientation")};
}

// Each entry as "key | label | display value | source".
QStringList rows(const MediaFacts &facts) {
    // Rows follow facts.entries, which is the display order, not the order of the answer.
    QStringList out;
    for (const MediaFact &fact : facts.entries)
        out << QStringList{fact.key, fact.label, fact.value, fact.source}.join(" | ");
    return out;
}

} // namespace

class TestMediaFacts : public QObject {
    Q_OBJECT

private slots:
    void photo();
    void video();
    void zoneLessTime();
    void fileTextsAreMadeSafeToShow();
    void unknownAndOutOfRangeFactsAreLeftOut();
    void readersProblemsAreKept();
    void malformedAnswers_data();
    void malformedAnswers();
    void valueTexts();
};

void TestMediaFacts::photo() {
    const MediaFacts facts = MediaFacts::fromReaderAnswer(readerAnswer("image/jpeg", photoFacts()));
    QCOMPARE(facts.mediaType, QStringLiteral("image/jpeg"));
    // The mediaType row is added first from the answer's mediaType field, with source "file
    // contents". Latitude and longitude merge into one gpsPosition row, and width and height merge
    // into pixelSize.
    QCOMPARE(rows(facts),
             QStringList({"mediaType | Media type (from the bytes) | image/jpeg | file contents",
                          "cameraMake | Camera make | Acme | EXIF Make",
                          "cameraModel | Camera model | Harbour 7 | EXIF Model",
                          "captureTime | Capture time | 2024-03-05 08:08:09 +01:00 | EXIF "
                          "DateTimeOriginal and OffsetTimeOriginal",
                          "gpsPosition | GPS position | 48.858370, -2.294481 | EXIF GPSLatitude "
                          "and GPSLongitude",
                          "pixelSize | Pixel size | 4032 × 3024 | image header",
                          "orientation | Orientation | rotate 90° clockwise (6) | EXIF "
                          "Orientation"}));
    QVERIFY(facts.time);
    // +01:00 becomes 3600 seconds, and utc() shifts 08:08:09 back by that to 07:08:09 UTC.
    QCOMPARE(facts.time->offsetSeconds, 3600);
    QCOMPARE(*facts.time->utc(), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC));
    QCOMPARE(facts.position, (GeoPosition{48.85837, -2.294481}));
    // The merged entry keeps both numbers, as read, in raw.
    QCOMPARE(facts.find(u"gpsPosition")->raw,
             QJsonValue(QJsonObject{{"latitude", 48.85837}, {"longitude", -2.294481}}));
}

void TestMediaFacts::video() {
    const MediaFacts facts = MediaFacts::fromReaderAnswer(readerAnswer(
        "video/mp4",
        {answerFact("durationMilliseconds", 65400, "container"),
         answerFact("container", "Quicktime", "container caps"),
         answerFact("videoCodec", "H.264 (High Profile)", "stream caps"),
         answerFact("frameRate", 29.97, "stream caps"),
         answerFact("rotation", 90, "stream tag image-orientation"),
         answerFact("creationTime", "2024-03-05T07:08:09+00:00", "container tag datetime"),
         answerFact("audioSampleRate", 48000, "stream caps"),
         answerFact("audioChannels", 2, "stream caps")}));
    // Entries are reordered for display: the time comes before rotation, duration and stream
    // details. 65400 ms is shown as "1 min 5 s", dropping the 400 ms. Sample rate and channel
    // count merge into one audioFormat row.
    QCOMPARE(rows(facts),
             QStringList({"mediaType | Media type (from the bytes) | video/mp4 | file contents",
                          "creationTime | Creation time | 2024-03-05 07:08:09 +00:00 | container "
                          "tag datetime",
                          "rotation | Rotation | 90° clockwise | stream tag image-orientation",
                          "duration | Duration | 1 min 5 s | container",
                          "frameRate | Frame rate | 29.97 frames per second | stream caps",
                          "container | Container | Quicktime | container caps",
                          "videoCodec | Video codec | H.264 (High Profile) | stream caps",
                          "audioFormat | Audio | 48000 Hz, 2 channels | stream caps"}));
    // With no captureTime, creationTime becomes the media's time.
    QCOMPARE(facts.time->key, QStringLiteral("creationTime"));
}

void TestMediaFacts::zoneLessTime() {
    const MediaFacts facts = MediaFacts::fromReaderAnswer(readerAnswer(
        "image/jpeg", {answerFact("captureTime", "2024-03-05T08:08:09", "EXIF DateTimeOriginal")}));
    // Without a zone the display says so, there is no offset, and utc() is empty because no
    // instant can be fixed.
    QCOMPARE(facts.find(u"captureTime")->value,
             QStringLiteral("2024-03-05 08:08:09 (no time zone)"));
    QVERIFY(!facts.time->offsetSeconds);
    QVERIFY(!facts.time->utc());
}

void TestMediaFacts::fileTextsAreMadeSafeToShow() {
    // A right-to-left override character followed by 300 characters. In the shown value the
    // control character is written out as [U+202E], so it cannot reorder the surrounding text, and
    // the over-long value is cut and ends in an ellipsis.
    const QString make = QStringLiteral("Ac\u202Eme") + QString(300, u'x');
    const MediaFacts facts = MediaFacts::fromReaderAnswer(
        readerAnswer("image/jpeg", {answerFact("cameraMake", make, "EXIF Make")}));
    const MediaFact *fact = facts.find(u"cameraMake");
    QVERIFY(fact->value.startsWith(QStringLiteral("Ac[U+202E]me")));
    QVERIFY(fact->value.endsWith(QStringLiteral("…")));
    QCOMPARE(fact->raw.toString(), make); // kept as read, for machines
}

void TestMediaFacts::unknownAndOutOfRangeFactsAreLeftOut() {
    // One answer with several bad facts. The key favouriteColour is unknown. Latitude 91 is out of
    // range, so no position is kept, not even the valid longitude. Orientation 9 and the month 13
    // are rejected. Of the two cameraMake facts, only the first is kept. None of these throws;
    // each is just left out.
    const MediaFacts facts = MediaFacts::fromReaderAnswer(readerAnswer(
        "image/jpeg",
        {answerFact("favouriteColour", "blue", "EXIF"), answerFact("gpsLatitude", 91, "EXIF"),
         answerFact("gpsLongitude", 2, "EXIF"), answerFact("orientation", 9, "EXIF"),
         answerFact("captureTime", "2024-13-05T08:08:09", "EXIF"),
         answerFact("cameraMake", "Acme", "EXIF Make"),
         answerFact("cameraMake", "Other", "XMP tiff:Make")}));
    QCOMPARE(rows(facts),
             QStringList({"mediaType | Media type (from the bytes) | image/jpeg | file "
                          "contents",
                          "cameraMake | Camera make | Acme | EXIF Make"}));
    QVERIFY(!facts.position);
    QVERIFY(!facts.time);
}

void TestMediaFacts::readersProblemsAreKept() {
    // With an empty media type and no facts, not even the mediaType row appears. The reader's
    // problem texts are kept word for word.
    const MediaFacts facts =
        MediaFacts::fromReaderAnswer(readerAnswer("", {}, {"exiv2: Failed to read input data"}));
    QVERIFY(facts.entries.isEmpty());
    QCOMPARE(facts.problems, QStringList({"exiv2: Failed to read input data"}));
}

// Every answer here must make fromReaderAnswer throw FormatError, not return partial facts.
void TestMediaFacts::malformedAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("Segmentation fault");
    QTest::newRow("an array") << QByteArray("[]");
    QTest::newRow("version 2") << QByteArray(R"({"v":2,"mediaType":"","facts":[]})");
    QTest::newRow("no facts") << QByteArray(R"({"v":1,"mediaType":""})");
    QTest::newRow("no media type") << QByteArray(R"({"v":1,"facts":[]})");
    QTest::newRow("fact not an object") << QByteArray(R"({"v":1,"mediaType":"","facts":[1]})");
    // Each known key has a fixed value type; a number where text is expected rejects the whole
    // answer.
    QTest::newRow("text fact with a number")
        << readerAnswer("image/jpeg", {answerFact("cameraMake", 5, "EXIF Make")});
    QTest::newRow("number fact with a text")
        << readerAnswer("image/jpeg", {answerFact("pixelWidth", "64", "image header")});
    QTest::newRow("fact without source")
        << QByteArray(R"({"v":1,"mediaType":"","facts":[{"key":"lens","value":"x"}]})");
    // A repeated key is rejected even when both values are the same.
    QTest::newRow("duplicate key") << QByteArray(R"({"v":1,"v":1,"mediaType":"","facts":[]})");
    QTest::newRow("problem not a text")
        << QByteArray(R"({"v":1,"mediaType":"","facts":[],"problems":[7]})");
    // 65 facts is one past the count that makes the answer invalid.
    QJsonArray many;
    for (int i = 0; i < 65; ++i)
        many.append(answerFact("lens", "x", "EXIF"));
    QTest::newRow("65 facts") << readerAnswer("image/jpeg", many);
}

void TestMediaFacts::malformedAnswers() {
    QFETCH(QByteArray, answer);
    QVERIFY_THROWS_EXCEPTION(FormatError, MediaFacts::fromReaderAnswer(answer));
}

void TestMediaFacts::valueTexts() {
    // Durations under a second are shown in milliseconds, and seconds are shown with one decimal.
    QCOMPARE(durationText(850), QStringLiteral("850 ms"));
    QCOMPARE(durationText(2000), QStringLiteral("2.0 s"));
    // 3725000 ms is 1 h 2 min 5 s.
    QCOMPARE(durationText(3'725'000), QStringLiteral("1 h 2 min 5 s"));
    // Time differences are cut to whole minutes, so 59 s is shown as "0 min".
    QCOMPARE(timeDifferenceText(59), QStringLiteral("0 min"));
    // Only the magnitude is shown; the sign is reported elsewhere. The 30 extra seconds are
    // dropped.
    QCOMPARE(timeDifferenceText(-(3 * 3600 + 2 * 60 + 30)), QStringLiteral("3 h 2 min"));
    QCOMPARE(timeDifferenceText(3600), QStringLiteral("1 h"));
    // 28 h is 1 day 4 h.
    QCOMPARE(timeDifferenceText(28 * 3600), QStringLiteral("1 day 4 h"));
    // 12 days and 59 s is shown as "12 days": units that round to zero are left out.
    QCOMPARE(timeDifferenceText(12 * 86400 + 59), QStringLiteral("12 days"));
    // Short distances are shown in whole metres.
    QCOMPARE(distanceText(38.4), QStringLiteral("38 m"));
    // Distances of a kilometre or more are shown in km with one decimal: 3412 m is 3.4 km.
    QCOMPARE(distanceText(3412), QStringLiteral("3.4 km"));
    // Large distances are shown in whole kilometres, with a thousands separator.
    QCOMPARE(distanceText(1'234'400), QStringLiteral("1,234 km"));
    // Orientation values keep their raw number in parentheses next to the wording.
    QCOMPARE(orientationText(1), QStringLiteral("normal (1)"));
    QCOMPARE(orientationText(8), QStringLiteral("rotate 270° clockwise (8)"));
}

QTEST_GUILESS_MAIN(TestMediaFacts)
#include "tst_media_facts.moc"
