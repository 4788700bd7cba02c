// What the file says beside what the package says: capture time, position
// and media type, each as an outcome, a difference and one sentence.

#include "facts_fixture.h"
#include "verifier/facts/fact_comparison.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::test;

// Registered so that QFETCH can carry a PackageSays and an Outcome as test data columns.
Q_DECLARE_METATYPE(qvn::test::PackageSays)
Q_DECLARE_METATYPE(qvn::FactComparison::Outcome)

namespace {

using Outcome = FactComparison::Outcome;

// Builds the file's facts by parsing an answer serialised as the reader writes it, so every case
// goes through fromReaderAnswer's own checks and merging, not through hand-built MediaFacts.
MediaFacts factsOf(const QString &mediaType, const QJsonArray &facts) {
    return MediaFacts::fromReaderAnswer(readerAnswer(mediaType, facts));
}

QJsonArray photoTaken(const QString &time) {
    return {answerFact("captureTime", time, "EXIF DateTimeOriginal")};
}

// Latitude and longitude share one source string, as the reader reports them together.
QJsonArray photoAt(double latitude, double longitude) {
    return {answerFact("gpsLatitude", latitude, "EXIF GPSLatitude and GPSLongitude"),
            answerFact("gpsLongitude", longitude, "EXIF GPSLatitude and GPSLongitude")};
}

// Linear search by key. When no line has the key, it returns a reference to a static
// default-constructed FactComparison, so the caller's QCOMPAREs fail on its fields instead of
// reading a dangling or null result.
const FactComparison &line(const QList<FactComparison> &lines, const char *key) {
    for (const FactComparison &each : lines)
        if (each.key == QLatin1String(key))
            return each;
    static const FactComparison none;
    return none;
}

} // namespace

class TestFactComparison : public QObject {
    Q_OBJECT

private slots:
    void captureTime_data();
    void captureTime();
    void position_data();
    void position();
    void mediaType_data();
    void mediaType();
    void linesComeInOrder();
    void distances();
};

void TestFactComparison::captureTime_data() {
    QTest::addColumn<QJsonArray>("facts");
    QTest::addColumn<PackageSays>("package");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("wallClockOnly");
    QTest::addColumn<QVariant>("difference"); // seconds, or invalid for none
    QTest::addColumn<QString>("sentence");

    // Default PackageSays: a record captured at 2024-03-05T07:08:09Z, MIME image/jpeg and no
    // sealed position.
    const PackageSays utc;
    PackageSays paris;
    paris.capturedAt = QStringLiteral("2024-03-05T08:08:09+01:00");
    PackageSays noRecord;
    noRecord.capturedAt.reset();

    // The difference is the file's instant minus the record's. 08:08:50+01:00 is 07:08:50 UTC, and
    // 07:08:50 − 07:08:09 = 41 s. Being under a minute, it counts as agree.
    QTest::newRow("agree within a minute")
        << photoTaken("2024-03-05T08:08:50+01:00") << utc << Outcome::agree << false << QVariant(41)
        << "Capture time: the file says it was taken at 2024-03-05 08:08:50 +01:00, the record "
           "says 2024-03-05 07:08:09 UTC: they agree within a minute.";
    // 13:10:09+03:00 is 10:10:09 UTC, and 10:10:09 − 07:08:09 = 3 h 2 min = 10920 s, which is
    // differ.
    QTest::newRow("differ by 3 h 2 min")
        << photoTaken("2024-03-05T13:10:09+03:00") << utc << Outcome::differ << false
        << QVariant(3 * 3600 + 2 * 60)
        << "Capture time: the file says it was taken at 2024-03-05 13:10:09 +03:00, the record "
           "says 2024-03-05 07:08:09 UTC: they differ by 3 h 2 min.";
    // 08:08:09+01:00 and 07:08:09+00:00 are the same instant, so the difference is 0. The sentence
    // shows the record's time with the offset it was written with, which is why the fixture stores
    // captured_at as given.
    QTest::newRow("record written with its offset")
        << photoTaken("2024-03-05T07:08:09+00:00") << paris << Outcome::agree << false
        << QVariant(0)
        << "Capture time: the file says it was taken at 2024-03-05 07:08:09 +00:00, the record "
           "says 2024-03-05 08:08:09 +01:00: they agree within a minute.";
    // A time without a zone has no instant, so only wall clocks are compared. Both read 08:08:09,
    // giving 0 and wallClockOnly true.
    QTest::newRow("file has no zone, wall clocks agree")
        << photoTaken("2024-03-05T08:08:09") << paris << Outcome::agree << true << QVariant(0)
        << "Capture time: the file says it was taken at 2024-03-05 08:08:09, with no time zone, "
           "so only the wall-clock times can be compared with the record's 2024-03-05 08:08:09 "
           "+01:00: they agree within a minute.";
    // The file's wall clock 08:08:09 against the record's 07:08:09 gives 3600 s, shown as "1 h".
    QTest::newRow("file has no zone, wall clocks differ")
        << photoTaken("2024-03-05T08:08:09") << utc << Outcome::differ << true << QVariant(3600)
        << "Capture time: the file says it was taken at 2024-03-05 08:08:09, with no time zone, "
           "so only the wall-clock times can be compared with the record's 2024-03-05 07:08:09 "
           "UTC: they differ by 1 h.";
    // No time fact in the file: packageOnly, with no difference at all rather than a zero.
    QTest::newRow("file has no time")
        << QJsonArray() << utc << Outcome::packageOnly << false << QVariant()
        << "Capture time: the file gives no time of its own; the record says 2024-03-05 "
           "07:08:09 UTC.";
    // noRecord has no capturedAt, so verifiedMediaOf seals no proof record and the file's time has
    // nothing to compare with.
    QTest::newRow("no record")
        << photoTaken("2024-03-05T08:08:09+01:00") << noRecord << Outcome::fileOnly << false
        << QVariant()
        << "Capture time: the file says it was taken at 2024-03-05 08:08:09 +01:00; this package "
           "has no proof record to compare it with.";
    QTest::newRow("neither") << QJsonArray() << noRecord << Outcome::neither << false << QVariant()
                             << "Capture time: neither the file nor the package gives one.";
    // With no captureTime fact, creationTime serves as the file's time and the sentence says
    // "created at". 04:06:09 − 07:08:09 is −10920 s. The sign is kept in the difference, but the
    // text shows only the magnitude.
    QTest::newRow("video's creation time")
        << QJsonArray{answerFact("creationTime", "2024-03-05T04:06:09+00:00",
                                 "container tag datetime")}
        << utc << Outcome::differ << false << QVariant(-(3 * 3600 + 2 * 60))
        << "Capture time: the file says it was created at 2024-03-05 04:06:09 +00:00, the record "
           "says 2024-03-05 07:08:09 UTC: they differ by 3 h 2 min.";
}

void TestFactComparison::captureTime() {
    QFETCH(QJsonArray, facts);
    QFETCH(PackageSays, package);
    QFETCH(Outcome, outcome);
    QFETCH(bool, wallClockOnly);
    QFETCH(QVariant, difference);
    QFETCH(QString, sentence);
    const QByteArray media("photo bytes");
    // The record is signed over the hash of these exact bytes, so the package inspects as a valid
    // one.
    const FactComparison found =
        line(compareWithPackage(factsOf("image/jpeg", facts), verifiedMediaOf(media, package)),
             "captureTime");
    QCOMPARE(found.outcome, outcome);
    QCOMPARE(found.wallClockOnly, wallClockOnly);
    // Presence of a difference must match the expected column; when present it is compared
    // exactly, in seconds.
    QCOMPARE(found.difference.has_value(), difference.isValid());
    if (difference.isValid())
        QCOMPARE(*found.difference, difference.toLongLong());
    QCOMPARE(found.sentence, sentence);
}

void TestFactComparison::position_data() {
    QTest::addColumn<QJsonArray>("facts");
    QTest::addColumn<PackageSays>("package");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QVariant>("metres");
    QTest::addColumn<QString>("sentence");

    PackageSays sealed;
    sealed.latitude = QStringLiteral("48.858370");
    sealed.longitude = QStringLiteral("2.294481");
    const PackageSays none;

    // The latitudes are equal and the longitudes differ by 0.000419°. At latitude 48.86° that is
    // about 0.000419 × 111195 m × cos 48.86° ≈ 31 m. Being within 50 m, it is agree.
    QTest::newRow("same place")
        << photoAt(48.85837, 2.29490) << sealed << Outcome::agree << QVariant(31)
        << "Position: the file's GPS position, 48.858370, 2.294900, and the one sealed in the "
           "package are the same place, within 50 m.";
    // The latitude difference is 0.03059° ≈ 0.03059 × 111195 m ≈ 3401 m. The sentence rounds this
    // to 3.4 km and prints both positions with six decimals.
    QTest::newRow("3.4 km apart")
        << photoAt(48.88896, 2.29448) << sealed << Outcome::differ << QVariant(3401)
        << "Position: the file's GPS position, 48.888960, 2.294480, is 3.4 km from the one sealed "
           "in the package, 48.858370, 2.294481.";
    // The file's coordinates are printed with six decimals even when given with four.
    QTest::newRow("only the file")
        << photoAt(-33.8688, 151.2093) << none << Outcome::fileOnly << QVariant()
        << "Position: the file has a GPS position, -33.868800, "
           "151.209300; the package sealed none.";
    QTest::newRow("only the package")
        << QJsonArray() << sealed << Outcome::packageOnly << QVariant()
        << "Position: the package sealed a GPS position, 48.858370, 2.294481; the file has none.";
    QTest::newRow("neither") << QJsonArray() << none << Outcome::neither << QVariant()
                             << "Position: neither the file nor the package holds a GPS position.";
}

void TestFactComparison::position() {
    QFETCH(QJsonArray, facts);
    QFETCH(PackageSays, package);
    QFETCH(Outcome, outcome);
    QFETCH(QVariant, metres);
    QFETCH(QString, sentence);
    // Position and media type do not depend on the hash, so any media bytes will do.
    const FactComparison found =
        line(compareWithPackage(factsOf("image/jpeg", facts), verifiedMediaOf("bytes", package)),
             "position");
    QCOMPARE(found.outcome, outcome);
    QCOMPARE(found.difference.has_value(), metres.isValid());
    // The distance comes from floating-point arithmetic and is rounded to whole metres, so ±1 m is
    // allowed.
    if (metres.isValid())
        QVERIFY2(std::llabs(*found.difference - metres.toLongLong()) <= 1,
                 qPrintable(QString::number(*found.difference)));
    QCOMPARE(found.sentence, sentence);
}

void TestFactComparison::mediaType_data() {
    QTest::addColumn<QString>("found");
    QTest::addColumn<PackageSays>("package");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("sentence");

    const PackageSays jpeg;
    // image/pjpeg and image/jpeg are treated as names of one type, as the agree row below expects.
    PackageSays pjpeg;
    pjpeg.mime = QStringLiteral("image/pjpeg");
    // Without a record, the media type is compared with the MIME the package header names, which
    // verifiedMediaOf seals through options.mime.
    PackageSays headerOnly;
    headerOnly.capturedAt.reset();

    QTest::newRow("same") << "image/jpeg" << jpeg << Outcome::agree
                          << "Media type: the file's bytes are image/jpeg, the type the record "
                             "names.";
    QTest::newRow("another name of the same type")
        << "image/jpeg" << pjpeg << Outcome::agree
        << "Media type: the file's bytes are image/jpeg, the type the record names.";
    QTest::newRow("bytes of another type")
        << "image/png" << jpeg << Outcome::differ
        << "Media type: the record names image/jpeg, but the file's bytes are image/png.";
    QTest::newRow("no record: the header's type")
        << "video/mp4" << headerOnly << Outcome::differ
        << "Media type: the package header names image/jpeg, but the file's bytes are video/mp4.";
    // application/octet-stream counts as no recognised type, so only the package's side is
    // reported: packageOnly, not differ.
    QTest::newRow("bytes of no known type")
        << "application/octet-stream" << jpeg << Outcome::packageOnly
        << "Media type: the record names image/jpeg; the file's bytes are of no type this "
           "program recognises.";
}

void TestFactComparison::mediaType() {
    QFETCH(QString, found);
    QFETCH(PackageSays, package);
    QFETCH(Outcome, outcome);
    QFETCH(QString, sentence);
    // The answer carries only the media type found in the bytes and no other facts.
    const FactComparison compared = line(
        compareWithPackage(factsOf(found, {}), verifiedMediaOf("bytes", package)), "mediaType");
    QCOMPARE(compared.outcome, outcome);
    QCOMPARE(compared.sentence, sentence);
}

// Even with no facts from the file, all three lines come back, always in this order.
void TestFactComparison::linesComeInOrder() {
    const QList<FactComparison> lines =
        compareWithPackage(factsOf("image/jpeg", {}), verifiedMediaOf("bytes"));
    QStringList keys;
    for (const FactComparison &each : lines)
        keys << each.key;
    QCOMPARE(keys, QStringList({"captureTime", "position", "mediaType"}));
}

void TestFactComparison::distances() {
    // Paris to London, about 344 km on the mean sphere.
    const double metres = distanceMetres({48.8566, 2.3522}, {51.5072, -0.1276});
    // Paris to London is roughly 343.9 km on a mean-radius sphere; a 1.5 km tolerance absorbs the
    // choice of radius.
    QVERIFY2(std::fabs(metres - 343'900) < 1500, qPrintable(QString::number(metres)));
    // Identical points must give exactly zero, not a rounding residue.
    QCOMPARE(distanceMetres({10, 20}, {10, 20}), 0.0);
}

// Runs under QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestFactComparison)
#include "tst_fact_comparison.moc"
