// verify's "Media facts": what the verified file says about itself, after the
// check lines, in text and in JSON; they never change the verdict.

#include "cli/cli_process.h"

#include "support/media_fixtures.h"
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::test;

namespace {

// A 64 × 48 JPEG taken at 08:08:09 at +01:00, which is 07:08:09 UTC: the same instant the record
// gives, so the capture times agree with a difference of 0.
QByteArray harbourPhoto() {
    ExifFields fields;
    fields.make = QStringLiteral("Acme");
    fields.dateTimeOriginal = QStringLiteral("2024:03:05 08:08:09");
    fields.offsetTimeOriginal = QStringLiteral("+01:00");
    fields.latitude = 48.858370;
    fields.longitude = 2.294481;
    return jpegWithExif(fields, 64, 48);
}

// A signed version-1 package of `media` named as a JPEG, taken at 07:08:09 UTC
// at the Eiffel tower, as its record and sealed position say.
QString packageOf(const QTemporaryDir &dir, const QByteArray &media) {
    // The sealed position is the EXIF position to the same six decimals, so the position
    // comparison finds the same place within 50 m.
    V1SealOptions options;
    options.gpsLatitude = QStringLiteral("48.858370");
    options.gpsLongitude = QStringLiteral("2.294481");
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    return writeFile(dir, QStringLiteral("harbour.qvnproof"), sealV1(media, options).bytes);
}

// The default password plus a newline, for --password-stdin.
QByteArray passwordLine() {
    return V1SealOptions().password.toUtf8() + '\n';
}

// Points TMPDIR at a test-owned directory, so a test can check that reading the facts left no file
// there.
QProcessEnvironment withTempDir(const QString &path) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), path);
    return environment;
}

} // namespace

class TestQvnproofVerifyFacts : public QObject {
    Q_OBJECT

private slots:
    void textShowsTheFactsAfterTheChecks();
    void jsonCarriesTheFactsAndComparisons();
    void aDifferenceChangesNoVerdict();
    void withoutSaveNothingIsWrittenToDisk();
    void withSaveTheSavedFileIsRead();
};

void TestQvnproofVerifyFacts::textShowsTheFactsAfterTheChecks() {
    QTemporaryDir dir;
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                                    packageOf(dir, harbourPhoto())},
                                   passwordLine());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    // The heading of the facts block; indexOf gives -1 when it is missing.
    const qsizetype first = lines.indexOf(
        QStringLiteral("Media facts: What the file itself says (not checked: the file's own "
                       "metadata can be edited by anyone)."));
    // An index above 3 puts the heading after the three check lines and the Media line.
    QVERIFY2(first > 3, run.out.constData()); // after the three check lines and the media
    // The ten lines are five facts, the comparison heading and three comparisons, and then the
    // Verdict, which must come straight after the facts.
    QCOMPARE(lines.mid(first + 1, 10),
             QStringList({
                 "  Media type (from the bytes): image/jpeg (source: file contents)",
                 "  Camera make: Acme (source: EXIF Make)",
                 "  Capture time: 2024-03-05 08:08:09 +01:00 (source: EXIF DateTimeOriginal and "
                 "OffsetTimeOriginal)",
                 "  GPS position: 48.858370, 2.294481 (source: EXIF GPSLatitude and GPSLongitude)",
                 "  Pixel size: 64 × 48 (source: image header)",
                 "  Compared with the package: observations, not checks. They change neither the "
                 "File or Signature line nor the verdict.",
                 "  Capture time: the file says it was taken at 2024-03-05 08:08:09 +01:00, the "
                 "record says 2024-03-05 07:08:09 UTC: they agree within a minute.",
                 "  Position: the file's GPS position, 48.858370, 2.294481, and the one sealed in "
                 "the package are the same place, within 50 m.",
                 "  Media type: the file's bytes are image/jpeg, the type the record names.",
                 "Verdict: match. This copy matches its Quorvane record.",
             }));
}

void TestQvnproofVerifyFacts::jsonCarriesTheFactsAndComparisons() {
    QTemporaryDir dir;
    const CliRun run =
        runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                     QStringLiteral("--password-stdin"), packageOf(dir, harbourPhoto())},
                    passwordLine());
    QCOMPARE(run.exitCode, 0);
    const QJsonObject facts = run.json().value(QStringLiteral("mediaFacts")).toObject();
    QCOMPARE(facts.value("state").toString(), QStringLiteral("read"));
    const QJsonArray entries = facts.value("facts").toArray();
    // Entry 0 is the media type; the camera make is second. "value" holds the raw reading and
    // "display" the text shown to the user.
    QCOMPARE(entries.at(1).toObject(), QJsonObject({{"key", "cameraMake"},
                                                    {"label", "Camera make"},
                                                    {"value", "Acme"},
                                                    {"display", "Acme"},
                                                    {"source", "EXIF Make"}}));
    const QJsonObject time = facts.value("comparisons").toArray().at(0).toObject();
    QCOMPARE(time.value("key").toString(), QStringLiteral("captureTime"));
    QCOMPARE(time.value("outcome").toString(), QStringLiteral("agree"));
    QCOMPARE(time.value("file").toString(), QStringLiteral("2024-03-05T08:08:09+01:00"));
    QCOMPARE(time.value("package").toString(), QStringLiteral("2024-03-05T07:08:09Z"));
    // 08:08:09+01:00 and 07:08:09Z are the same instant, hence a difference of 0.
    QCOMPARE(time.value("difference").toInt(), 0);
}

// A PNG in a package that names a JPEG: the media type line says so, and the
// verdict stays the checks' own.
void TestQvnproofVerifyFacts::aDifferenceChangesNoVerdict() {
    QTemporaryDir dir;
    const CliRun run =
        runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                     QStringLiteral("--password-stdin"), packageOf(dir, pictureBytes(8, 8, "PNG"))},
                    passwordLine());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value(QStringLiteral("screen")).toString(), QStringLiteral("match"));
    // Comparisons keep the text report's order: capture time, position, then media type at index
    // 2.
    const QJsonObject type = run.json()
                                 .value(QStringLiteral("mediaFacts"))
                                 .toObject()
                                 .value("comparisons")
                                 .toArray()
                                 .at(2)
                                 .toObject();
    QCOMPARE(type.value("outcome").toString(), QStringLiteral("differ"));
    QCOMPARE(type.value("sentence").toString(),
             QStringLiteral("Media type: the record names image/jpeg, but the file's bytes are "
                            "image/png."));
}

void TestQvnproofVerifyFacts::withoutSaveNothingIsWrittenToDisk() {
    QTemporaryDir dir;
    QTemporaryDir temp;
    const CliRun run =
        runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                     QStringLiteral("--password-stdin"), packageOf(dir, harbourPhoto())},
                    passwordLine(), withTempDir(temp.path()));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value(QStringLiteral("mediaFacts")).toObject().value("state").toString(),
             QStringLiteral("read"));
    // The facts were read (state "read") without leaving any file in TMPDIR.
    QVERIFY(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestQvnproofVerifyFacts::withSaveTheSavedFileIsRead() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("copy.jpg"));
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                                    QStringLiteral("--password-stdin"), QStringLiteral("--save"),
                                    destination, packageOf(dir, harbourPhoto())},
                                   passwordLine());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(destination));
    const QJsonObject facts = run.json().value(QStringLiteral("mediaFacts")).toObject();
    // With --save, the facts come from the saved copy and still give the camera make "Acme".
    QCOMPARE(facts.value("facts").toArray().at(1).toObject().value("value").toString(),
             QStringLiteral("Acme"));
}

QTEST_GUILESS_MAIN(TestQvnproofVerifyFacts)
#include "tst_qvnproof_verify_facts.moc"
