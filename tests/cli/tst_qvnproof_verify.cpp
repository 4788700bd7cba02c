/*
 * Runs qvnproof verify as a child process and checks its reports, exit statuses, saved files and
 * temporary directory. goldenPackages makes one row per entry in the golden cases.json and
 * compares the JSON report with that entry. It then passes the report to compareReportAdditions,
 * which cross-checks it against the library's own inspectFile preview of the same package. The
 * other tests build packages with the sealers and cover the text wording, password line endings,
 * malformed packages and --save. They also cover SIGINT during key derivation and a capture time
 * stored without a zone.
 */
#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/test_signer.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::test;

namespace {

// cases.json is parsed again on every call. If it cannot be parsed, fromJson gives a null document
// whose object is empty, so goldenPackages gets no rows at all.
QJsonObject goldenCases() {
    return QJsonDocument::fromJson(readFileOrDie(goldenDir() + QStringLiteral("/cases.json")))
        .object();
}

// Maps an expected screen to qvnproof's exit status. "unlock" gives 2 only for the exact
// wrong-password message, and 65 for any other error, such as a malformed body. So an unlock that
// fails with "This package is malformed…" expects 65. An unknown screen gives -1, which no exit
// status can equal, so that case fails.
int exitStatusForScreen(const QString &screen, const QString &error) {
    if (screen == QLatin1String("match"))
        return 0;
    if (screen == QLatin1String("changed") || screen == QLatin1String("details"))
        return 1;
    if (screen == QLatin1String("unlock")) // still locked, or a malformed body
        return error == QLatin1String("The password did not unlock this sealed backup. Check the "
                                      "password and try again.")
                   ? 2
                   : 65;
    return screen == QLatin1String("notFound") ? 3 : -1;
}

// The record details that the owner's signature covers, in order.
QStringList manifestKeys() {
    // The report's "covered" and "signed" lists are compared as whole lists, so this order must
    // match the report's.
    return {"fingerprint", "mediaType",      "size",        "capturedAt",
            "owner",       "deviceKeyClass", "manifestHash"};
}

QString goldenPackage(const QString &name) {
    return goldenDir() + QLatin1Char('/') + name;
}

// The password stored at the top level of cases.json, used by tests that name a golden package
// directly.
QByteArray goldenPassword() {
    return goldenCases().value(QStringLiteral("password")).toString().toUtf8();
}

// A version-1 package with a signed record, written into `dir`.
QString sealedV1Package(const QTemporaryDir &dir, const QByteArray &media) {
    // Uses the default seal options, including their password. The record is signed over this
    // media, so File and Signature both confirm.
    V1SealOptions options;
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    return writeFile(dir, QStringLiteral("sealed.qvnproof"), sealV1(media, options).bytes);
}

// A version-1 package whose signed record stores its capture time without a
// zone; the owner signed the manifest over the UTC reading of that time.
QString zoneLessCaptureTimePackage(const QTemporaryDir &dir, const QByteArray &media) {
    V1SealOptions options;
    SignedRecordFields fields;
    fields.mediaSha256 = sha256Hex(media);
    fields.mediaLength = media.size();
    fields.mime = options.mime;
    // The manifest is signed with the zone-marked time, then its captured_at is swapped for the
    // same reading without "Z". The signature therefore checks out only if verify reads the
    // zone-less time as UTC; reading it in the local zone would give another instant.
    fields.capturedAt = QStringLiteral("2024-03-05T07:08:09Z");
    QJsonObject record = signedProofRecord(fields);
    QJsonObject manifest = record.value(QStringLiteral("manifest")).toObject();
    manifest.insert(QStringLiteral("captured_at"), QStringLiteral("2024-03-05T07:08:09"));
    record.insert(QStringLiteral("manifest"), manifest);
    options.proof = record;
    return writeFile(dir, QStringLiteral("zoneless.qvnproof"), sealV1(media, options).bytes);
}

// Points TMPDIR at a directory the test owns, so it can check afterwards what qvnproof left there.
QProcessEnvironment withTempDir(const QString &path) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), path);
    return environment;
}

} // namespace

class TestQvnproofVerify : public QObject {
    Q_OBJECT

    void compareReportAdditions(const QJsonObject &report, const QString &package);

private slots:
    void goldenPackages_data();
    void goldenPackages();
    void textReportWordsChecksAsTheViewer();
    void passwordLineEndings_data();
    void passwordLineEndings();
    void failuresGiveAReport_data();
    void failuresGiveAReport();
    void saveWritesTheVerifiedMedia();
    void saveOfAChangedCopySaysItDoesNotMatch();
    void saveIsRefusedWhenNothingVerified();
    void leavesNoPrivateFilesBehind();
    void interruptCancelsTheUnlock();
    void zoneLessCaptureTimeIsUtc_data();
    void zoneLessCaptureTimeIsUtc();
};

void TestQvnproofVerify::goldenPackages_data() {
    QTest::addColumn<QJsonObject>("testCase");
    // One row per golden case, named after its package file so a failure names the package.
    for (const QJsonValue &value : goldenCases().value(QStringLiteral("cases")).toArray()) {
        const QJsonObject testCase = value.toObject();
        QTest::newRow(qPrintable(testCase.value(QStringLiteral("file")).toString())) << testCase;
    }
}

void TestQvnproofVerify::goldenPackages() {
    QFETCH(QJsonObject, testCase);
    const QString package = goldenPackage(testCase.value(QStringLiteral("file")).toString());
    // Each case carries its own password, which may be a wrong one for the cases that expect
    // "unlock".
    const QByteArray password = testCase.value(QStringLiteral("password")).toString().toUtf8();
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                                    QStringLiteral("--password-stdin"), package},
                                   password + '\n');
    // A crash shows standard error; a clean run must leave standard error empty (checked below).
    QVERIFY2(!run.crashed, run.err.constData());
    const QJsonObject report = run.json();
    const QString screen = testCase.value(QStringLiteral("screen")).toString();
    QCOMPARE(report.value(QStringLiteral("package")).toString(), QFileInfo(package).fileName());
    QCOMPARE(report.value(QStringLiteral("screen")).toString(), screen);
    QCOMPARE(report.value(QStringLiteral("checks")), testCase.value(QStringLiteral("checks")));
    // The package's digest is that of the whole file, given whenever the
    // check read all of it: always when the media was verified.
    const QJsonValue packageSha256 = report.value(QStringLiteral("packageSha256"));
    // A report may omit the digest when the check did not read the whole file. When it gives one,
    // the digest must be that of the file on disk.
    if (!packageSha256.isNull())
        QCOMPARE(packageSha256.toString(), sha256Hex(readFileOrDie(package)));
    if (screen == QLatin1String("match") || screen == QLatin1String("details"))
        QVERIFY(packageSha256.isString());
    if (screen == QLatin1String("notFound"))
        QVERIFY(packageSha256.isNull());
    QCOMPARE(report.value(QStringLiteral("error")), testCase.value(QStringLiteral("error")));
    if (testCase.contains(QStringLiteral("downloadName")))
        QCOMPARE(
            report.value(QStringLiteral("media")).toObject().value(QStringLiteral("downloadName")),
            testCase.value(QStringLiteral("downloadName")));
    // The exit status follows from the case's expected screen and error text, through
    // exitStatusForScreen.
    QCOMPARE(run.exitCode,
             exitStatusForScreen(screen, testCase.value(QStringLiteral("error")).toString()));
    QVERIFY(run.err.isEmpty());
    compareReportAdditions(report, package);
}

// What the report adds to the session's state: the record details of the
// package, its name and size, and when and by what it was checked.
void TestQvnproofVerify::compareReportAdditions(const QJsonObject &report, const QString &package) {
    // The library's own reading of the package, used as an independent source for the report's
    // record details.
    const qvn::ProofPackagePreview preview = defaultRestorer().inspectFile(package);
    const QJsonObject record = report.value(QStringLiteral("record")).toObject();
    const QJsonObject values = record.value(QStringLiteral("values")).toObject();
    QCOMPARE(values.value(QStringLiteral("fingerprint")).toString(), preview.fingerprint);
    QCOMPARE(values.value(QStringLiteral("mediaType")).toString(), preview.mime);
    QCOMPARE(values.value(QStringLiteral("size")).toInteger(), preview.length);
    // Covered by the record's signature; signed by the owner only when the
    // Signature check confirms it, whether the package unlocked or not.
    const QStringList coveredKeys = preview.record ? manifestKeys() : QStringList();
    QCOMPARE(record.value(QStringLiteral("covered")).toVariant().toStringList(), coveredKeys);
    const QJsonObject signature = record.value(QStringLiteral("signature")).toObject();
    const bool confirmed = signature.value(QStringLiteral("status")) == QLatin1String("confirmed");
    QCOMPARE(record.value(QStringLiteral("signed")).toVariant().toStringList(),
             confirmed ? coveredKeys : QStringList());
    QCOMPARE(record.value(QStringLiteral("signatureState")).toString(),
             !preview.record ? QStringLiteral("noRecord")
             : confirmed     ? QStringLiteral("signedByOwner")
                             : QStringLiteral("signatureFailed"));
    // The independent writer's Signature line, wherever an unlock got far enough to show it.
    const QJsonObject unlockedLine =
        report.value(QStringLiteral("checks")).toArray().at(1).toObject();
    if (unlockedLine.value(QStringLiteral("status")) != QLatin1String("unchecked"))
        QCOMPARE(signature, unlockedLine);
    if (preview.record) {
        // The owner, capture time, chain and anchor block written into every golden record.
        QCOMPARE(values.value(QStringLiteral("owner")).toString(),
                 QStringLiteral("0xDB66752900eFe41310E886b2f0d2EBbc48D2a68C"));
        QCOMPARE(values.value(QStringLiteral("capturedAt")).toString(),
                 QStringLiteral("2024-03-05T07:08:09Z"));
        QCOMPARE(values.value(QStringLiteral("manifestHash")).toString(),
                 preview.record->manifest_hash);
        QCOMPARE(values.value(QStringLiteral("chain")).toInteger(), 137);
        QCOMPARE(values.value(QStringLiteral("anchorBlock")).toInteger(), 51234567);
    }
    const QJsonValue media = report.value(QStringLiteral("media"));
    // The record's save name and the media block's download name must agree; both are null when no
    // media was verified.
    QCOMPARE(values.value(QStringLiteral("saveName")),
             media.toObject().value(QStringLiteral("downloadName")));
    QCOMPARE(report.value(QStringLiteral("packageName")).toString(), QFileInfo(package).fileName());
    QCOMPARE(report.value(QStringLiteral("packageSize")).toInteger(), QFileInfo(package).size());
    const QDateTime checkedAt =
        QDateTime::fromString(report.value(QStringLiteral("checkedAt")).toString(), Qt::ISODate);
    // checkedAt must be written in UTC and lie within ten minutes of the test's own clock.
    QCOMPARE(checkedAt.timeSpec(), Qt::UTC);
    QVERIFY(qAbs(checkedAt.secsTo(QDateTime::currentDateTimeUtc())) < 600);
    QCOMPARE(report.value(QStringLiteral("program")).toString(), QStringLiteral("qvnproof"));
    QCOMPARE(report.value(QStringLiteral("programVersion")).toString(),
             QStringLiteral(QVN_PROJECT_VERSION));
}

// A package with no record: File confirms and Signature is absent, so the verdict is "details"
// with exit status 1.
void TestQvnproofVerify::textReportWordsChecksAsTheViewer() {
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                                    goldenPackage(QStringLiteral("v1-no-record.qvnproof"))},
                                   goldenPassword() + '\n');
    QCOMPARE(run.exitCode, 1);
    // The lines come in a fixed order: the three checks, then Media, then Media facts, with the
    // Verdict last.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QVERIFY2(lines.size() > 5, run.out.constData());
    QCOMPARE(
        QString::fromUtf8(lines.at(0)),
        QStringLiteral(
            "File — confirmed. Decrypted media matches the fingerprint recorded in this package."));
    QCOMPARE(QString::fromUtf8(lines.at(1)),
             QStringLiteral("Signature — absent. This package has no owner signature."));
    QCOMPARE(
        QString::fromUtf8(lines.at(2)),
        QStringLiteral("Public record — unchecked. Not checked yet. This does not upload media."));
    QVERIFY(lines.at(3).startsWith("Media: my_trip_day_1.png (image/png, "));
    // The media facts (tst_qvnproof_verify_facts) come between the media and the verdict.
    QVERIFY(lines.at(4).startsWith("Media facts: "));
    QVERIFY(lines.last().startsWith("Verdict: details."));
    QVERIFY(run.err.isEmpty());
}

void TestQvnproofVerify::passwordLineEndings_data() {
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<int>("exitCode");
    // Only the first line is read, and a trailing LF or CR LF is stripped from it. A lone CR or a
    // trailing space stays part of the password, so it no longer unlocks the package and the exit
    // status is 2.
    QTest::newRow("LF") << QByteArray("\n") << 0;
    QTest::newRow("CRLF") << QByteArray("\r\n") << 0;
    QTest::newRow("no line ending") << QByteArray() << 0;
    QTest::newRow("second line ignored") << QByteArray("\nsomething else\n") << 0;
    QTest::newRow("CR alone is part of the password") << QByteArray("\r") << 2;
    QTest::newRow("trailing space is part of the password") << QByteArray(" \n") << 2;
}

void TestQvnproofVerify::passwordLineEndings() {
    QFETCH(QByteArray, suffix);
    QFETCH(int, exitCode);
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                                    QStringLiteral("--password-stdin"),
                                    goldenPackage(QStringLiteral("v1-image-match.qvnproof"))},
                                   goldenPassword() + suffix);
    QCOMPARE(run.exitCode, exitCode);
}

// A package for failuresGiveAReport, by the row's name.
QString failingPackage(const QTemporaryDir &dir, const QByteArray &name) {
    // Chooses the package by the data row's tag. Any tag other than the first two gets the "sealed
    // title is a number" package.
    if (name == "short file")
        return writeFile(dir, QStringLiteral("package.qvnproof"), QByteArrayLiteral("QVNPROOF"));
    if (name == "fraction in a version-2 record") {
        V2SealOptions options;
        options.password = QStringLiteral("secret");
        // 137.5 is a fraction in a field read as a whole number.
        options.proof = with(sampleProofRecord(), QStringLiteral("chain_id"), 137.5);
        return writeFile(dir, QStringLiteral("package.qvnproof"), sealV2("a clip", options).bytes);
    }
    V1SealOptions options;
    options.password = QStringLiteral("secret");
    // The sealed metadata holds a number where the title text belongs.
    options.metadataText = QByteArrayLiteral(R"({"title":5})"); // "sealed title is a number"
    return writeFile(dir, QStringLiteral("package.qvnproof"), sealV1("a picture", options).bytes);
}

void TestQvnproofVerify::failuresGiveAReport_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("error"); // how the report's error begins
    QTest::addColumn<int>("checkCount");
    QTest::newRow("short file") << 3 << "notFound"
                                << "Proof package header is truncated." << 0;
    QTest::newRow("fraction in a version-2 record")
        << 65 << "unlock"
        << "This package is malformed: it holds a value that cannot be read." << 3;
    QTest::newRow("sealed title is a number")
        << 65 << "unlock"
        << "This package is malformed: its “title” value cannot be read." << 3;
}

void TestQvnproofVerify::failuresGiveAReport() {
    QFETCH(int, exitCode);
    QFETCH(QString, screen);
    QFETCH(QString, error);
    QFETCH(int, checkCount);
    QTemporaryDir dir;
    // The data tag is the row's name, which failingPackage maps to its package.
    const QString package = failingPackage(dir, QTest::currentDataTag());
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                                    QStringLiteral("--password-stdin"), package},
                                   "secret\n");
    QCOMPARE(run.exitCode, exitCode);
    const QJsonObject report = run.json();
    QCOMPARE(report.value(QStringLiteral("package")).toString(),
             QStringLiteral("package.qvnproof"));
    QCOMPARE(report.value(QStringLiteral("screen")).toString(), screen);
    QVERIFY2(report.value(QStringLiteral("error")).toString().startsWith(error),
             run.out.constData());
    // 0 checks for a package that could not be opened, 3 for one that opened but held an
    // unreadable value.
    QCOMPARE(report.value(QStringLiteral("checks")).toArray().size(), checkCount);
    // Nothing was verified, so there is no media block.
    QVERIFY(report.value(QStringLiteral("media")).isNull());
    // Record details only for a package that opened.
    QCOMPARE(report.value(QStringLiteral("record")).isObject(), checkCount > 0);
    QCOMPARE(report.value(QStringLiteral("packageName")).toString(),
             QStringLiteral("package.qvnproof"));
}

void TestQvnproofVerify::saveOfAChangedCopySaysItDoesNotMatch() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("copy.jpg"));
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                                    QStringLiteral("--save"), destination,
                                    goldenPackage(QStringLiteral("v1-media-replaced.qvnproof"))},
                                   goldenPassword() + '\n');
    QCOMPARE(run.exitCode, 1);
    // Standard error holds exactly this one line, and the destination is never created.
    QCOMPARE(run.err, QByteArray("qvnproof: nothing saved: the media does not match its record\n"));
    QVERIFY(!QFile::exists(destination));
}

void TestQvnproofVerify::saveWritesTheVerifiedMedia() {
    QTemporaryDir dir;
    // Contains a zero byte and high bytes. QByteArrayLiteral keeps the embedded zero, so the saved
    // file is compared byte for byte.
    const QByteArray media = QByteArrayLiteral("\xff\xd8\xff\xe0 a small picture \x00\x01\x02");
    const QString package = sealedV1Package(dir, media);
    const QString destination = dir.filePath(QStringLiteral("copy.jpg"));
    // An existing file at the destination, which the save must replace with the media.
    writeFile(dir, QStringLiteral("copy.jpg"), "an older file that is replaced");
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                                    QStringLiteral("--password-stdin"), QStringLiteral("--save"),
                                    destination, package},
                                   "correct horse battery staple\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFileOrDie(destination), media);
    const QJsonObject saved = run.json().value(QStringLiteral("media")).toObject();
    // savedTo gives only the file name; no part of the temporary directory's path may appear in
    // the report.
    QCOMPARE(saved.value(QStringLiteral("savedTo")).toString(), QStringLiteral("copy.jpg"));
    QVERIFY(!run.out.contains(dir.path().toUtf8()));
    QCOMPARE(saved.value(QStringLiteral("length")).toInteger(), media.size());
    QCOMPARE(saved.value(QStringLiteral("sha256")).toString(), sha256Hex(media));
    QCOMPARE(saved.value(QStringLiteral("title")).toString(), QStringLiteral("Harbour at dawn"));
    QVERIFY(saved.value(QStringLiteral("gpsLatitude")).isNull());
}

void TestQvnproofVerify::saveIsRefusedWhenNothingVerified() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("copy.bin"));
    const CliRun run =
        runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                     QStringLiteral("--password-stdin"), QStringLiteral("--save"), destination,
                     goldenPackage(QStringLiteral("v1-media-replaced.qvnproof"))},
                    goldenPassword() + '\n');
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!QFile::exists(destination));
    QVERIFY(run.json().value(QStringLiteral("media")).isNull());
    // Exactly one line on standard error, the refusal itself.
    QCOMPARE(run.err.count('\n'), 1);
}

void TestQvnproofVerify::leavesNoPrivateFilesBehind() {
    QTemporaryDir temp;
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                                    goldenPackage(QStringLiteral("v2-clip-match.qvnproof"))},
                                   goldenPassword() + '\n', withTempDir(temp.path()));
    QCOMPARE(run.exitCode, 0);
    // Checks that no entry of any kind, hidden ones included, is left in TMPDIR after a clean run.
    QVERIFY(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestQvnproofVerify::interruptCancelsTheUnlock() {
    QTemporaryDir dir;
    QTemporaryDir temp;
    // So many key-derivation iterations that the unlock runs until it is cancelled.
    QJsonObject meta = sampleMeta();
    QJsonObject kdf = meta.value(QStringLiteral("kdf")).toObject();
    // Two billion iterations keep the derivation running long past the test's 20-second waits.
    kdf.insert(QStringLiteral("iterations"), 2000000000);
    meta.insert(QStringLiteral("kdf"), kdf);
    const QString package = writeFile(dir, QStringLiteral("slow.qvnproof"),
                                      containerBytes(1, meta, QByteArray(64, 'x')));

    QTemporaryDir saves;
    QProcess process;
    configureQvnproof(process, withTempDir(temp.path()));
    process.setArguments({QStringLiteral("verify"), QStringLiteral("--json"),
                          QStringLiteral("--password-stdin"), QStringLiteral("--save"),
                          saves.filePath(QStringLiteral("copy.jpg")), package});
    process.start();
    QVERIFY(process.waitForStarted());
    process.write("any password\n");
    // Closing standard input lets the program read the password line and then see end of input.
    process.closeWriteChannel();
    // The warning comes just before the key derivation starts.
    process.setReadChannel(QProcess::StandardError);
    // peek leaves the bytes in the buffer, so finishRun still collects them and run.err starts
    // with the warning.
    QTRY_VERIFY_WITH_TIMEOUT(process.peek(4096).contains("unusually slow"), 20000);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const CliRun run = finishRun(process, 20000);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 130);
    QVERIFY(run.out.isEmpty());
    QVERIFY(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(QDir(saves.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Warned before it started deriving, as the window does.
    QVERIFY2(run.err.startsWith("qvnproof: warning: this package asks for an unusually slow "
                                "unlock (2000000000 key derivation rounds)"),
             run.err.constData());
}

// UTC and zones on either side of it. A zone-less time read as local would be hours off in the
// last two.
void TestQvnproofVerify::zoneLessCaptureTimeIsUtc_data() {
    QTest::addColumn<QString>("zone");
    QTest::newRow("UTC") << QStringLiteral("UTC");
    QTest::newRow("Tokyo") << QStringLiteral("Asia/Tokyo");
    QTest::newRow("New York") << QStringLiteral("America/New_York");
}

// The same package gives the same verdict wherever it is checked.
void TestQvnproofVerify::zoneLessCaptureTimeIsUtc() {
    QFETCH(QString, zone);
    QTemporaryDir dir;
    // 300 bytes of 'z' serve as the media.
    const QString package = zoneLessCaptureTimePackage(dir, QByteArray(300, 'z'));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), zone);
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--json"),
                                    QStringLiteral("--password-stdin"), package},
                                   V1SealOptions().password.toUtf8() + '\n', environment);
    QVERIFY2(!run.crashed, run.err.constData());
    QCOMPARE(run.json().value(QStringLiteral("screen")).toString(), QStringLiteral("match"));
    QCOMPARE(run.exitCode, 0);
}

QTEST_GUILESS_MAIN(TestQvnproofVerify)
#include "tst_qvnproof_verify.moc"
