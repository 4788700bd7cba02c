// The scan of qvn-media-facts, without its process: what it says a picture,
// a video and other files say about themselves, and where.

#include "media_facts/exif_facts.h"
#include "media_facts/fact_list.h"
#include "media_facts/media_scan.h"
#include "media_facts/stream_facts.h"
#include "support/media_fixtures.h"
#include "support/package_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace qvn::media_facts;
using namespace qvn::test;

namespace {

// The scan's answer: the media type, each fact as key → [value, source], the problems.
struct Scan {
    // The type the scan reads from the bytes; the file it scans is always named "media".
    QString mediaType;
    // Keyed by fact key; each value is a two-element array [value, source], the same shape fact()
    // builds.
    QJsonObject facts;
    QJsonArray problems;
};

// Writes the bytes to a file named "media" in a temporary folder, scans it and reshapes the facts
// array into an object, where a repeated key keeps the last value. The folder is removed on
// return, after the scan has finished with it.
Scan scan(const QByteArray &bytes) {
    QTemporaryDir dir;
    const QJsonObject answer =
        QJsonDocument::fromJson(scanMediaFile(writeFile(dir, QStringLiteral("media"), bytes)))
            .object();
    Scan out{answer.value(QStringLiteral("mediaType")).toString(),
             {},
             answer.value(QStringLiteral("problems")).toArray()};
    for (const QJsonValue &fact : answer.value(QStringLiteral("facts")).toArray()) {
        const QJsonObject object = fact.toObject();
        out.facts.insert(object.value(QStringLiteral("key")).toString(),
                         QJsonArray{object.value(QStringLiteral("value")),
                                    object.value(QStringLiteral("source"))});
    }
    return out;
}

// Builds an expected fact in the [value, source] shape that scan() produces.
QJsonArray fact(const QJsonValue &value, const char *source) {
    return QJsonArray{value, QString::fromLatin1(source)};
}

// The negative longitude exercises the western hemisphere, and the offset lets the capture time
// carry a zone.
ExifFields cameraFields() {
    ExifFields fields;
    fields.make = QStringLiteral("Acme");
    fields.model = QStringLiteral("Harbour 7");
    fields.lens = QStringLiteral("Acme 24mm f/1.8");
    fields.software = QStringLiteral("Harbour OS 2.1");
    fields.dateTimeOriginal = QStringLiteral("2024:03:05 08:08:09");
    fields.offsetTimeOriginal = QStringLiteral("+01:00");
    fields.latitude = 48.858370;
    fields.longitude = -2.294481;
    fields.orientation = 6;
    return fields;
}

// A JPEG whose EXIF block claims 0x7fffffff values for its GPS latitude, at
// an offset far beyond the block.
QByteArray jpegWithAbsurdGpsCount() {
    QByteArray tiff = QByteArray::fromHex("49492a0008000000"); // little endian, IFD0 at 8
    tiff += QByteArray::fromHex("0100");                       // one entry
    tiff += QByteArray::fromHex("2588"
                                "0400"
                                "01000000"
                                "1a000000"); // GPS IFD at 26
    tiff += QByteArray::fromHex("00000000");
    tiff += QByteArray::fromHex("0200");
    tiff += QByteArray::fromHex("0100"
                                "0200"
                                "02000000"
                                "4e000000"); // GPSLatitudeRef "N"
    tiff += QByteArray::fromHex("0200"
                                "0500"
                                "ffffff7f"
                                "00ffff7f"); // GPSLatitude, absurd count
    tiff += QByteArray::fromHex("00000000");
    // The TIFF offsets count from the start of tiff, which follows the six-byte "Exif" header.
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray jpeg = pictureBytes(16, 16, "JPEG");
    QByteArray app1 = QByteArray::fromHex("ffe1");
    // The APP1 length is big-endian and counts its own two bytes but not the marker.
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
    // The block is inserted right after the JPEG's first two bytes, the start-of-image marker.
    return jpeg.left(2) + app1 + exif + jpeg.mid(2);
}

} // namespace

class TestMediaScan : public QObject {
    Q_OBJECT

private slots:
    void pictureFacts();
    void pictureWithoutExif();
    void videoFacts();
    void mediaTypeComesFromTheBytes_data();
    void mediaTypeComesFromTheBytes();
    void absurdExifCountsAreNoPosition();
    void exifCaptureTimes_data();
    void exifCaptureTimes();
    void xmpCaptureTimes_data();
    void xmpCaptureTimes();
    void xmpCoordinates_data();
    void xmpCoordinates();
    void creationTimesAreInUtc();
    void textsAreBounded();
};

void TestMediaScan::pictureFacts() {
    const Scan found = scan(jpegWithExif(cameraFields(), 64, 48));
    QCOMPARE(found.mediaType, QStringLiteral("image/jpeg"));
    // Each fact carries the tag it came from, and the capture time joins the date-time with its
    // offset.
    QCOMPARE(found.facts.value("cameraMake").toArray(), fact("Acme", "EXIF Make"));
    QCOMPARE(found.facts.value("cameraModel").toArray(), fact("Harbour 7", "EXIF Model"));
    QCOMPARE(found.facts.value("lens").toArray(), fact("Acme 24mm f/1.8", "EXIF LensModel"));
    QCOMPARE(found.facts.value("software").toArray(), fact("Harbour OS 2.1", "EXIF Software"));
    QCOMPARE(found.facts.value("captureTime").toArray(),
             fact("2024-03-05T08:08:09+01:00", "EXIF DateTimeOriginal and OffsetTimeOriginal"));
    QCOMPARE(found.facts.value("pixelWidth").toArray(), fact(64, "image header"));
    QCOMPARE(found.facts.value("pixelHeight").toArray(), fact(48, "image header"));
    QCOMPARE(found.facts.value("orientation").toArray(), fact(6, "EXIF Orientation"));
    const QJsonArray latitude = found.facts.value("gpsLatitude").toArray();
    const QJsonArray longitude = found.facts.value("gpsLongitude").toArray();
    // Coordinates are compared within 1e-6 rather than exactly; the longitude check adds 2.294481
    // because the expected value is negative.
    QVERIFY(std::fabs(latitude.at(0).toDouble() - 48.858370) < 1e-6);
    QVERIFY(std::fabs(longitude.at(0).toDouble() + 2.294481) < 1e-6);
    QCOMPARE(latitude.at(1).toString(), QStringLiteral("EXIF GPSLatitude and GPSLongitude"));
    QVERIFY(found.problems.isEmpty());
}

void TestMediaScan::pictureWithoutExif() {
    const Scan found = scan(pictureBytes(40, 30, "JPEG"));
    QCOMPARE(found.mediaType, QStringLiteral("image/jpeg"));
    // keys() comes back sorted, so height comes before width, and no camera fact appears without
    // EXIF.
    QCOMPARE(found.facts.keys(), QStringList({"pixelHeight", "pixelWidth"}));
    QVERIFY(found.problems.isEmpty());
}

void TestMediaScan::videoFacts() {
    const QDateTime created(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC);
    const QByteArray mp4 = mp4WithCreationTime(created);
    // Stops here if no MP4 bytes came back, before any scanning.
    QVERIFY(!mp4.isEmpty());
    const Scan found = scan(mp4);
    QCOMPARE(found.mediaType, QStringLiteral("video/mp4"));
    // The creation time is reported in UTC with +00:00, and the codec name only needs to start
    // with "H.264".
    QCOMPARE(found.facts.value("creationTime").toArray(),
             fact("2024-03-05T07:08:09+00:00", "container tag datetime"));
    QCOMPARE(found.facts.value("durationMilliseconds").toArray(), fact(2000, "container"));
    QCOMPARE(found.facts.value("pixelWidth").toArray(), fact(64, "stream caps"));
    QCOMPARE(found.facts.value("pixelHeight").toArray(), fact(48, "stream caps"));
    QCOMPARE(found.facts.value("frameRate").toArray(), fact(10, "stream caps"));
    QVERIFY(found.facts.value("videoCodec").toArray().at(0).toString().startsWith("H.264"));
    QVERIFY2(found.problems.isEmpty(), QJsonDocument(found.problems).toJson().constData());
}

void TestMediaScan::mediaTypeComesFromTheBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mediaType");
    // The scanned file is always named "media", so the type can come only from the content; bytes
    // that are not recognised fall back to application/octet-stream.
    QTest::newRow("PNG") << pictureBytes(8, 8, "PNG") << QStringLiteral("image/png");
    QTest::newRow("WAV") << wavTone(200) << QStringLiteral("audio/x-wav");
    QTest::newRow("text") << QByteArray("just some words\n") << QStringLiteral("text/plain");
    QTest::newRow("noise") << QByteArray::fromHex("00ff13b7c2")
                           << QStringLiteral("application/octet-stream");
}

void TestMediaScan::mediaTypeComesFromTheBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, mediaType);
    QCOMPARE(scan(bytes).mediaType, mediaType);
}

// The bound that holds here is exiv2's own: it refuses the count against the
// block's size. The reader's process limits are the bound behind it.
void TestMediaScan::absurdExifCountsAreNoPosition() {
    const Scan found = scan(jpegWithAbsurdGpsCount());
    QCOMPARE(found.mediaType, QStringLiteral("image/jpeg"));
    QVERIFY(!found.facts.contains("gpsLatitude"));
    QVERIFY(!found.facts.contains("gpsLongitude"));
    // The picture's size is still reported, so refusing the GPS entry does not end the rest of the
    // scan.
    QCOMPARE(found.facts.value("pixelWidth").toArray(), fact(16, "image header"));
}

// An offset is appended only when it has the ±hh:mm form and stays within 14 hours; otherwise the
// local time is kept without one. An impossible date, the never-set clock value or an empty string
// give an empty result.
void TestMediaScan::exifCaptureTimes_data() {
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with offset") << "2024:03:05 08:08:09"
                                 << "+01:00"
                                 << "2024-03-05T08:08:09+01:00";
    QTest::newRow("negative offset") << "2024:03:05 08:08:09"
                                     << "-05:30"
                                     << "2024-03-05T08:08:09-05:30";
    QTest::newRow("no offset") << "2024:03:05 08:08:09"
                               << ""
                               << "2024-03-05T08:08:09";
    QTest::newRow("malformed offset") << "2024:03:05 08:08:09"
                                      << "+1"
                                      << "2024-03-05T08:08:09";
    QTest::newRow("offset beyond 14 h") << "2024:03:05 08:08:09"
                                        << "+15:00"
                                        << "2024-03-05T08:08:09";
    QTest::newRow("clock never set") << "0000:00:00 00:00:00"
                                     << "+01:00"
                                     << "";
    QTest::newRow("month 13") << "2024:13:05 08:08:09"
                              << ""
                              << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestMediaScan::exifCaptureTimes() {
    QFETCH(QString, dateTime);
    QFETCH(QString, offset);
    QFETCH(QString, expected);
    QCOMPARE(exifCaptureTime(dateTime, offset), expected);
}

// Z becomes +00:00 and the fraction is dropped, and missing seconds are filled in as :00. A date
// without a time, an impossible hour or free text give an empty result.
void TestMediaScan::xmpCaptureTimes_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("offset") << "2024-03-05T08:08:09+01:00"
                            << "2024-03-05T08:08:09+01:00";
    QTest::newRow("Z and fraction") << "2024-03-05T07:08:09.5Z"
                                    << "2024-03-05T07:08:09+00:00";
    QTest::newRow("minutes only") << "2024-03-05T08:08"
                                  << "2024-03-05T08:08:00";
    QTest::newRow("date only") << "2024-03-05"
                               << "";
    QTest::newRow("hour 25") << "2024-03-05T25:08:09"
                             << "";
    QTest::newRow("words") << "last Tuesday"
                           << "";
}

void TestMediaScan::xmpCaptureTimes() {
    QFETCH(QString, date);
    QFETCH(QString, expected);
    QCOMPARE(xmpCaptureTime(date), expected);
}

// The input is degrees, minutes and optional seconds, then a hemisphere letter: 48 + 51.5022/60 =
// 48.85837, and 2 + 17/60 + 40.1/3600 = 2.294472, negated for W. S negates too. A letter for the
// wrong axis, an out-of-range value or a plain decimal give NaN.
void TestMediaScan::xmpCoordinates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<double>("expected"); // NaN: none
    QTest::newRow("minutes") << "48,51.5022N" << true << 48.85837;
    QTest::newRow("seconds") << "2,17,40.1W" << false << -2.294472;
    QTest::newRow("south") << "33,52.0S" << true << -33.866667;
    QTest::newRow("latitude with E") << "48,51.5022E" << true << qQNaN();
    QTest::newRow("latitude 91") << "91,0.0N" << true << qQNaN();
    QTest::newRow("longitude 181") << "181,0.0E" << false << qQNaN();
    QTest::newRow("decimal") << "48.85837" << true << qQNaN();
}

void TestMediaScan::xmpCoordinates() {
    QFETCH(QString, text);
    QFETCH(bool, latitude);
    QFETCH(double, expected);
    const double value = xmpCoordinate(text, latitude);
    // NaN never equals itself, so the rows with no value are checked with isnan rather than by
    // comparing.
    if (std::isnan(expected))
        QVERIFY(std::isnan(value));
    else
        QVERIFY2(std::fabs(value - expected) < 1e-5, qPrintable(QString::number(value, 'f', 6)));
}

void TestMediaScan::creationTimesAreInUtc() {
    // The offset in hours is subtracted from the local time: 08:08:09 at +1 becomes 07:08:09, and
    // 01:08:09 at −5.5 becomes 06:38:09.
    QCOMPARE(isoUtcTime(2024, 3, 5, 8, 8, 9, 1.0), QStringLiteral("2024-03-05T07:08:09+00:00"));
    QCOMPARE(isoUtcTime(2024, 3, 5, 1, 8, 9, -5.5), QStringLiteral("2024-03-05T06:38:09+00:00"));
    // February 30 and an offset of 20 hours both give an empty string.
    QCOMPARE(isoUtcTime(2024, 2, 30, 1, 8, 9, 0), QString());
    QCOMPARE(isoUtcTime(2024, 3, 5, 1, 8, 9, 20), QString());
}

void TestMediaScan::textsAreBounded() {
    ExifFields fields;
    // The input is 5000 letters followed by a control character. The result is exactly
    // FactList::maxTextCharacters letters, so the text is cut and the control character lies past
    // the cut.
    fields.make = QString(5000, QLatin1Char('A')) + QChar(u'\x07');
    const Scan found = scan(jpegWithExif(fields));
    QCOMPARE(found.facts.value("cameraMake").toArray().at(0).toString(),
             QString(FactList::maxTextCharacters, QLatin1Char('A')));
}

// Uses a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestMediaScan)
#include "tst_media_scan.moc"
