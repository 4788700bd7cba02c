/*
 * Tests the JSON that verificationJson writes for a VerificationReport: the order and number of
 * keys, raw texts beside their shown forms, what the owner signature covers, times in UTC, null
 * fields when nothing was opened, and file names in place of paths. Most cases build a report by
 * hand through reportFor, over a package sealed with a media type that holds a right-to-left
 * override. packageAsTheUnlockReadIt instead runs a real ViewerSession over a file on disk and
 * builds the report with fromSession. Each case parses the JSON back with QJsonDocument and checks
 * single values, so a key renamed in the writer must be renamed here as well.
 */
#include "verifier/report/verification_report.h"

#include "support/coro_wait.h"
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/session/viewer_session.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// A report as the viewer makes one after unlocking `sealed`, by hand.
VerificationReport reportFor(const SealedV1 &sealed) {
    // Built field by field; packageSha256 and savedTo are not set here.
    VerificationReport report;
    // An absolute path, while the JSON is expected to carry only its file name, as
    // namesFilesNotPaths checks with a real folder.
    report.package = QStringLiteral("/photos/harbour.qvnproof");
    // notConfirmed is the verdict the tests expect to appear as the "details" screen.
    report.verdict = ProofVerdict::notConfirmed;
    // The starting check lines, of which keysInTheirOrder expects three in the JSON.
    report.checks = ProofCheckLines::initialLines();
    // Both the media and the record are built from this preview of the sealed bytes, so record
    // values such as the media type are those the test sealed.
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(sealed.bytes);
    // The title holds a right-to-left override so the tests can tell the raw value in the JSON
    // from any marked display form.
    const VerifiedProofMedia media{.preview = preview,
                                   .title = u"Harbour\u202E at dawn"_qs,
                                   .description = {},
                                   .downloadName = QStringLiteral("harbour.jpg"),
                                   .path = {},
                                   .gpsLatitude = {},
                                   .gpsLongitude = {},
                                   .mediaSha256 = {},
                                   .file = {}};
    report.media = media;
    // The record is made from the preview and this media, which gives it the title and save name
    // that recordHoldsRawValues asserts.
    report.record = RecordDetails::of(preview, &media);
    report.packageName = QStringLiteral("harbour.qvnproof");
    // The size of the whole sealed package, not of the media inside it.
    report.packageSize = sealed.bytes.size();
    // A fixed UTC time with milliseconds keeps the output the same from run to run.
    report.checkedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    report.program = QStringLiteral("QuorvaneFile Viewer");
    report.programVersion = QStringLiteral("1.2.3");
    return report;
}

// Seals the nine-byte text "a picture" under a media type with a right-to-left override and a
// trailing second extension.
SealedV1 sealedWithOddMime() {
    V1SealOptions options;
    options.mime = u"image/jpeg\u202Egpj.exe"_qs;
    return sealV1("a picture", options);
}

} // namespace

class TestVerificationReport : public QObject {
    Q_OBJECT
private slots:
    void keysInTheirOrder();
    void recordHoldsRawValues();
    void recordSaysWhatTheSignatureCheckFound_data();
    void recordSaysWhatTheSignatureCheckFound();
    void checkedAtInUtc();
    void nothingOpened();
    void namesFilesNotPaths();
    void packageAsTheUnlockReadIt_data();
    void packageAsTheUnlockReadIt();
    void mediaFactsWithTheirSources();
    void mediaFactsNotRead();
};

// The writer must end the document with a closing brace and a newline, and must write the thirteen
// listed keys in this order and no others.
void TestVerificationReport::keysInTheirOrder() {
    const QByteArray json = verificationJson(reportFor(sealedWithOddMime()));
    QVERIFY(json.endsWith("}\n"));
    const QList<QByteArray> keys = {"package",       "screen",        "error",     "checks",
                                    "media",         "mediaFacts",    "record",    "packageName",
                                    "packageSize",   "packageSha256", "checkedAt", "program",
                                    "programVersion"};
    qsizetype last = 0;
    for (const QByteArray &key : keys) {
        // Each search starts where the previous key was found, so a key written before its
        // predecessor cannot be found from there.
        const qsizetype at = json.indexOf("\"" + key + "\":", last);
        // indexOf returns -1 on no match, and since the search starts at last, at > last - 1 fails
        // both for a missing key and for one out of order; with last at 0 the first key only needs
        // to be present.
        QVERIFY2(at > last - 1, key.constData());
        last = at;
    }
    const QJsonObject report = QJsonDocument::fromJson(json).object();
    // The key count catches extra keys, which the order loop would not notice.
    QCOMPARE(report.keys().size(), keys.size());
    QCOMPARE(report.value(QStringLiteral("screen")).toString(), QStringLiteral("details"));
    QCOMPARE(report.value(QStringLiteral("checks")).toArray().size(), 3);
    QCOMPARE(report.value(QStringLiteral("program")).toString(),
             QStringLiteral("QuorvaneFile Viewer"));
    QCOMPARE(report.value(QStringLiteral("programVersion")).toString(), QStringLiteral("1.2.3"));
}

// JSON is for machines: texts as the package holds them, numbers as numbers.
void TestVerificationReport::recordHoldsRawValues() {
    const SealedV1 sealed = sealedWithOddMime();
    const QJsonObject record = QJsonDocument::fromJson(verificationJson(reportFor(sealed)))
                                   .object()
                                   .value(QStringLiteral("record"))
                                   .toObject();
    const QJsonObject values = record.value(QStringLiteral("values")).toObject();
    // The media type comes back with its override character untouched, as the package holds it.
    QCOMPARE(values.value(QStringLiteral("mediaType")).toString(), u"image/jpeg\u202Egpj.exe"_qs);
    QCOMPARE(values.value(QStringLiteral("title")).toString(), u"Harbour\u202E at dawn"_qs);
    // Written as a JSON number, not a string: "a picture" is nine bytes.
    QCOMPARE(values.value(QStringLiteral("size")), QJsonValue(9));
    QCOMPARE(values.value(QStringLiteral("saveName")).toString(), QStringLiteral("harbour.jpg"));
    // With no proof record nothing is signed or covered, and the state is noRecord.
    QCOMPARE(record.value(QStringLiteral("signed")).toArray(), QJsonArray()); // no proof record
    QCOMPARE(record.value(QStringLiteral("covered")).toArray(), QJsonArray());
    QCOMPARE(record.value(QStringLiteral("signatureState")).toString(), QStringLiteral("noRecord"));
}

// "signed" only for values that a confirmed owner signature covers; the
// record's Signature check says why the others are not.
void TestVerificationReport::recordSaysWhatTheSignatureCheckFound_data() {
    // Each row seals the same nine-byte media with a record signed by the test owner, an unsigned
    // sample record, or none, and gives the signature state, the Signature check status and the
    // detail expected in the JSON.
    QTest::addColumn<QString>("record"); // "signed", "not really signed" or "none"
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("detail");
    QTest::newRow("signed by the owner")
        << "signed"
        << "signedByOwner"
        << "confirmed"
        << QStringLiteral("Signature recovers to %1.").arg(testOwnerAddress().toLower());
    QTest::newRow("signature that fails")
        << "not really signed"
        << "signatureFailed"
        << "failed"
        << "Canonical manifest hash does not match the embedded manifest hash.";
    QTest::newRow("no record") << "none"
                               << "noRecord"
                               << "absent"
                               << "This package has no owner signature.";
}

void TestVerificationReport::recordSaysWhatTheSignatureCheckFound() {
    QFETCH(QString, record);
    QFETCH(QString, state);
    QFETCH(QString, status);
    QFETCH(QString, detail);
    V1SealOptions options;
    // "signed" builds a record signed over the media's digest, length and type; "not really
    // signed" builds a sample record with the right digest and length whose check fails with the
    // row's hash mismatch; "none" leaves options.proof as it is.
    if (record == QLatin1String("signed"))
        options.proof = signedProofRecord(sha256Hex("a picture"), 9, options.mime);
    else if (record == QLatin1String("not really signed"))
        options.proof = sampleProofRecord(
            SampleManifest().withSha256(sha256Hex("a picture")).withLength(9).json());
    const QJsonObject json =
        QJsonDocument::fromJson(verificationJson(reportFor(sealV1("a picture", options))))
            .object()
            .value(QStringLiteral("record"))
            .toObject();
    QCOMPARE(json.value(QStringLiteral("signatureState")).toString(), state);
    QCOMPARE(json.value(QStringLiteral("signature")).toObject(),
             (QJsonObject{{QStringLiteral("name"), QStringLiteral("Signature")},
                          {QStringLiteral("status"), status},
                          {QStringLiteral("detail"), detail}}));
    // Any record covers the same seven values in this order; with no record the list is empty.
    const QJsonArray covered =
        record == QLatin1String("none")
            ? QJsonArray()
            : QJsonArray{"fingerprint", "mediaType",      "size",        "capturedAt",
                         "owner",       "deviceKeyClass", "manifestHash"};
    QCOMPARE(json.value(QStringLiteral("covered")).toArray(), covered);
    // Signed equals covered only when the owner signature is confirmed; a failed signature signs
    // nothing.
    QCOMPARE(json.value(QStringLiteral("signed")).toArray(),
             state == QLatin1String("signedByOwner") ? covered : QJsonArray());
}

// 7200 seconds is two hours east of UTC, so 05:04:05 there is 03:04:05 UTC, written with a
// trailing Z.
void TestVerificationReport::checkedAtInUtc() {
    VerificationReport report = reportFor(sealedWithOddMime());
    report.checkedAt = QDateTime(QDate(2025, 1, 2), QTime(5, 4, 5), QTimeZone(7200));
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report)).object();
    QCOMPARE(json.value(QStringLiteral("checkedAt")).toString(),
             QStringLiteral("2025-01-02T03:04:05Z"));
}

void TestVerificationReport::nothingOpened() {
    // Only package, verdict and error are set; every other field keeps its default.
    VerificationReport report;
    report.package = QStringLiteral("missing.qvnproof");
    report.verdict = ProofVerdict::notFound;
    report.error = QStringLiteral("Proof package header is truncated.");
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report)).object();
    QCOMPARE(json.value(QStringLiteral("screen")).toString(), QStringLiteral("notFound"));
    // Fields that need an opened package are written as JSON null, not left out, which keeps the
    // key set the same as in a full report.
    QVERIFY(json.value(QStringLiteral("record")).isNull());
    QVERIFY(json.value(QStringLiteral("media")).isNull());
    QVERIFY(json.value(QStringLiteral("mediaFacts")).isNull());
    QVERIFY(json.value(QStringLiteral("packageSize")).isNull());
    QVERIFY(json.value(QStringLiteral("packageSha256")).isNull());
    QVERIFY(json.value(QStringLiteral("checkedAt")).isNull());
}

// A report leaves the machine: it names files, never where they were.
void TestVerificationReport::namesFilesNotPaths() {
    VerificationReport report = reportFor(sealedWithOddMime());
    // Built under the current directory so that the absolute text can be searched for in the
    // output.
    const QString folder = QDir::currentPath() + QStringLiteral("/cases/2025");
    report.package = folder + QStringLiteral("/harbour.qvnproof");
    report.savedTo = folder + QStringLiteral("/out/harbour.jpg");
    // An error text that quotes the full path of the package.
    report.error = QStringLiteral("Cannot open %1: Permission denied. Check that the package is "
                                  "still there.")
                       .arg(report.package);
    const QByteArray json = verificationJson(report);
    // No part of the output may hold the folder, in any field.
    QVERIFY2(!json.contains(folder.toUtf8()), json.constData());
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // The package, the save path and the path quoted in the error each come out as the bare file
    // name.
    QCOMPARE(object.value(QStringLiteral("package")).toString(),
             QStringLiteral("harbour.qvnproof"));
    QCOMPARE(object.value(QStringLiteral("media")).toObject().value(QStringLiteral("savedTo")),
             QJsonValue(QStringLiteral("harbour.jpg")));
    QCOMPARE(object.value(QStringLiteral("error")).toString(),
             QStringLiteral("Cannot open harbour.qvnproof: Permission denied. Check that the "
                            "package is still there."));
    // Given relative, the same.
    report.package = QStringLiteral("cases/harbour.qvnproof");
    // Here the error quotes the absolute form of a relative package path, and that too is cut to
    // the file name.
    report.error = QStringLiteral("Cannot open %1: denied.")
                       .arg(QDir::current().absoluteFilePath(report.package));
    QCOMPARE(QJsonDocument::fromJson(verificationJson(report))
                 .object()
                 .value(QStringLiteral("error"))
                 .toString(),
             QStringLiteral("Cannot open harbour.qvnproof: denied."));
}

void TestVerificationReport::packageAsTheUnlockReadIt_data() {
    // Each row gives the password to unlock with, whether verified media should result, and the
    // screen the report should show.
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("media");
    QTest::addColumn<QString>("screen");
    QTest::newRow("match") << V1SealOptions().password << true << QStringLiteral("details");
    // A version-1 body is read to its end before its tag tells a wrong key.
    QTest::newRow("wrong password") << QStringLiteral("wrong") << false << QStringLiteral("unlock");
}

// The digest and size of the bytes the unlock read, and when it ended.
void TestVerificationReport::packageAsTheUnlockReadIt() {
    QFETCH(QString, password);
    QFETCH(bool, media);
    QFETCH(QString, screen);
    QTemporaryDir dir;
    const QByteArray bytes = sealV1("a picture").bytes;
    // The package goes to a real file so the session reads it from disk.
    const QString path = writeFile(dir, QStringLiteral("harbour.qvnproof"), bytes);
    const std::unique_ptr<ViewerSession> session =
        buildViewerSession(std::make_shared<ProofPackageRestorer>(
            std::make_shared<DefaultArchiveEncryptionHandler>()));
    test::await(session->openPackage(path));
    // Opening already sets a check time but no package digest; the digest only comes from the
    // unlock.
    QVERIFY(session->checkedAt().isValid());
    QVERIFY(!session->packageDigest());
    // The media output kind nowhere with an empty path: the unlock writes the media to no file.
    test::await(session->unlock(password, {MediaOutput::Kind::nowhere, QString()}));
    QCOMPARE(session->verifiedMedia().has_value(), media);
    // The time the unlock ended, which the report must carry unchanged.
    const QDateTime ended = session->checkedAt();
    // The file changes after the check: the report still names what was checked.
    writeFile(dir, QStringLiteral("harbour.qvnproof"), "something else");
    // Built after the file changed on disk, so the digest and size must come from the session and
    // not from reading the path again.
    const VerificationReport report =
        VerificationReport::fromSession(*session, path, std::nullopt, QStringLiteral("test"));
    // The digest and size are those of the sealed bytes the unlock read, for the wrong password as
    // well.
    QCOMPARE(report.packageSha256, std::optional(sha256Hex(bytes)));
    QCOMPARE(report.packageSize, std::optional<qint64>(bytes.size()));
    QCOMPARE(report.checkedAt, ended);
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report)).object();
    QCOMPARE(json.value(QStringLiteral("screen")).toString(), screen);
    QCOMPARE(json.value(QStringLiteral("packageSha256")).toString(), sha256Hex(bytes));
    // Opening again forgets the digest of the earlier unlock.
    writeFile(dir, QStringLiteral("harbour.qvnproof"), bytes);
    // Reopening the same path clears the digest again.
    test::await(session->openPackage(path));
    QVERIFY(!session->packageDigest());
}

// The facts as read (with where each was read) and each comparison as
// values and its sentence.
void TestVerificationReport::mediaFactsWithTheirSources() {
    VerificationReport report = reportFor(sealedWithOddMime());
    // A reader answer as MediaFacts::fromReaderAnswer takes it: a version, the media type found in
    // the bytes, and two facts each with its source, the camera make holding a right-to-left
    // override.
    const QByteArray answer = R"({"v":1,"mediaType":"image/png","facts":[
        {"key":"cameraMake","value":"Acme\u202e","source":"EXIF Make"},
        {"key":"captureTime","value":"2024-03-05T08:08:09","source":"EXIF DateTimeOriginal"}]})";
    const MediaFacts facts = MediaFacts::fromReaderAnswer(answer);
    // The facts are compared with the media of the hand-made report, whose media type carries the
    // override.
    report.mediaFacts = MediaFactsResult::read(facts, compareWithPackage(facts, *report.media));
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report))
                                 .object()
                                 .value(QStringLiteral("mediaFacts"))
                                 .toObject();
    QCOMPARE(json.value("state").toString(), QStringLiteral("read"));
    QVERIFY(json.value("problem").isNull());
    QCOMPARE(json.value("lead").toString(),
             QStringLiteral("What the file itself says (not checked: the file's own metadata can "
                            "be edited by anyone)."));
    const QJsonArray entries = json.value("facts").toArray();
    // The answer lists two facts but three entries are expected with the camera make second, so
    // the result holds one entry the answer does not list.
    QCOMPARE(entries.size(), 3);
    // An entry keeps the raw value and adds a display form where the override is written as
    // [U+202E].
    QCOMPARE(entries.at(1).toObject(), QJsonObject({{"key", "cameraMake"},
                                                    {"label", "Camera make"},
                                                    {"value", u"Acme\u202e"_qs},
                                                    {"display", "Acme[U+202E]"},
                                                    {"source", "EXIF Make"}}));
    const QJsonArray comparisons = json.value("comparisons").toArray();
    QCOMPARE(comparisons.size(), 3);
    // The third comparison sets the file's image/png against the package's media type: the raw
    // value stays in "package", and only the sentence marks the override.
    QCOMPARE(comparisons.at(2).toObject(),
             QJsonObject({{"key", "mediaType"},
                          {"outcome", "differ"},
                          {"wallClockOnly", false},
                          {"file", "image/png"},
                          {"package", u"image/jpeg\u202Egpj.exe"_qs},
                          {"difference", QJsonValue()},
                          {"sentence", "Media type: the package header names "
                                       "image/jpeg[U+202E]gpj.exe, but the file's bytes are "
                                       "image/png."}}));
    QCOMPARE(comparisons.at(0).toObject().value("outcome").toString(), QStringLiteral("fileOnly"));
}

void TestVerificationReport::mediaFactsNotRead() {
    VerificationReport report = reportFor(sealedWithOddMime());
    // A facts result that was not read because reading timed out.
    report.mediaFacts = MediaFactsResult::notRead(MediaFactsResult::Problem::timedOut);
    const QJsonObject json = QJsonDocument::fromJson(verificationJson(report))
                                 .object()
                                 .value(QStringLiteral("mediaFacts"))
                                 .toObject();
    QCOMPARE(json.value("state").toString(), QStringLiteral("notRead"));
    QCOMPARE(json.value("problem").toString(), QStringLiteral("timedOut"));
    QCOMPARE(json.value("note").toString(),
             QStringLiteral("The file's own metadata was not read: reading it took too long."));
    // Facts is written as an empty array, not null, when nothing was read.
    QCOMPARE(json.value("facts").toArray(), QJsonArray());
}

// Runs the slots under a non-GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestVerificationReport)
#include "tst_verification_report.moc"
