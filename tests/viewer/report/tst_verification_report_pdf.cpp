/*
 * Writes verification reports of golden packages to PDF, reads their text back with pdftotext and
 * checks that the printed sentences match what the viewer shows. goldenReport builds each report
 * the way the viewer's session does: it unlocks a package, computes the File, Signature and
 * public-record check lines, and derives the verdict and record details from those lines. It also
 * fixes the time and program name so the footer is stable. Each test changes one field, writes
 * into a temporary folder and searches the folded text. The refusal tests expect FileSystemError
 * and require the folder, the link target and the package to stay exactly as they were.
 */
#include "viewer/report/verification_report_pdf.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"
#include "verifier/checks/proof_checks.h"
#include "verifier/domain/export/media_sink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Media fingerprint expected in the image package's report. It is matched verbatim, so printing it
// in another case or wrapping it across lines (which folding turns into a space) would fail the
// check.
const QString goldenFingerprint =
    QStringLiteral("31462d54db0773b0040e82cd73846802363f2b06e3b5f76668b65ff77f606fcb");

// The report the viewer makes after unlocking a golden package (the image
// one unless said otherwise), with the check lines the session computes.
VerificationReport goldenReport(const QString &title = {},
                                const QString &file = QStringLiteral("v1-image-match.qvnproof")) {
    const QString package = goldenDir() + QLatin1Char('/') + file;
    const ProofPackageRestorer restorer = defaultRestorer();
    const ProofPackagePreview preview = restorer.inspectFile(package);
    // The media goes to a discarding sink, so nothing is written out; only the unlocked facts,
    // such as the title and media fingerprint, are kept.
    VerifiedProofMedia media = restorer.unlockVerified(
        &MediaSink::discarding, QString(), QStringLiteral("correct horse battery staple"), preview);
    // An empty argument keeps the package's own title; packageTextsAreMadeSafeToShow passes one
    // containing a right-to-left override.
    if (!title.isEmpty())
        media.title = title;
    VerificationReport report;
    report.package = package;
    // Stays empty for a package without a record, such as v1-no-record, so the File check then has
    // no signed fingerprint to compare against.
    std::optional<QString> signedFingerprint;
    if (preview.record)
        signedFingerprint = preview.record->manifest.media_sha256;
    // Order matters: index 1 must be the Signature check, because RecordDetails::of takes it to
    // decide whether values are marked as signed by the owner.
    report.checks = {ProofChecks::file(media.mediaSha256, preview.fingerprint, signedFingerprint),
                     ProofChecks::signature(preview.record), ProofCheckLines::publicRecord()};
    report.verdict = proofVerdictFor(true, true, report.checks, false);
    report.media = media;
    report.record = RecordDetails::of(preview, report.checks.at(1), &media);
    report.packageName = QFileInfo(package).fileName();
    report.packageSize = QFileInfo(package).size();
    // Hashing the whole package fills packageSha256; saysWhenThePackageWasNotReadWhole clears it
    // again to get the not-computed wording.
    report.packageSha256 = sha256Hex(readFileOrDie(package));
    // A fixed UTC time, program name and version make the closing line exactly the sentence the
    // first test expects, whatever the clock or build.
    report.checkedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    report.program = QStringLiteral("QuorvaneFile Viewer");
    report.programVersion = QStringLiteral("0.1.0");
    return report;
}

// The PDF's text as pdftotext reads it, white space folded to single spaces.
QString pdfText(const QString &path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing tool returns a marker text instead of aborting, so the caller's contains checks
    // fail and QVERIFY2 prints the marker as the reason.
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext is missing: run scripts/install-deps>");
    QProcess process;
    // The lone dash sends the text to standard output, and UTF-8 keeps characters such as the em
    // dash in the check lines intact.
    process.start(tool,
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // A run that times out after sixty seconds, or exits non-zero, yields a marker carrying the
    // tool's error output.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>")
            .arg(QString::fromUtf8(process.readAllStandardError()));
    // Folding white space joins sentences the PDF wrapped over several lines, so expected strings
    // can be written on one line with single spaces.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// The entries of `dir`, hidden ones included.
QStringList entriesOf(const QString &dir) {
    // Hidden and system entries are listed too, so a leftover dot-named or temporary file beside
    // the report would break the comparison with an expected list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

} // namespace

class TestVerificationReportPdf : public QObject {
    Q_OBJECT
private slots:
    void readsBackWhatTheScreenShows();
    void recordMarksFollowTheSignatureCheck_data();
    void recordMarksFollowTheSignatureCheck();
    void saysWhenThePackageWasNotReadWhole();
    void packageTextsAreMadeSafeToShow();
    void replacesAnExistingFile();
    void mediaFactsAreSetApartFromTheChecks();
    void refusedDestinations_data();
    void refusedDestinations();
};

void TestVerificationReportPdf::readsBackWhatTheScreenShows() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("report.pdf"));
    const VerificationReport report = goldenReport();
    writeVerificationReportPdf(report, destination);
    const QString text = pdfText(destination);
    QVERIFY2(text.contains(QStringLiteral("Match: this copy matches its Quorvane record.")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("File — confirmed. Decrypted media matches the "
                                          "fingerprint recorded in this package.")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Signature — confirmed. Signature recovers to "
                                          "0xdb66752900efe41310e886b2f0d2ebbc48d2a68c.")),
             qPrintable(text));
    QVERIFY2(text.contains(goldenFingerprint), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("v1-image-match.qvnproof")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Checked on 2025-01-02 03:04:05 UTC with QuorvaneFile "
                                          "Viewer 0.1.0.")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("SHA-256 of the package file: ") + *report.packageSha256),
             qPrintable(text));
    // After a successful save, only the report remains in the folder; no temporary file is left
    // behind.
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("report.pdf")});
}

// A value is marked as signed by the owner only when the Signature check
// confirmed the record's signature; otherwise the report says why not.
void TestVerificationReportPdf::recordMarksFollowTheSignatureCheck_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("note");
    QTest::newRow("signed by the owner")
        << "v1-image-match.qvnproof"
        << "Signed by the owner"
        << "Signed by the owner: the record's signature covers this value and the Signature "
           "check confirmed it (Signature recovers to "
           "0xdb66752900efe41310e886b2f0d2ebbc48d2a68c.)";
    QTest::newRow("signed by another key")
        << "v2-other-signer.qvnproof"
        << "Signature failed"
        << "Signature failed: the record's signature covers this value, but the Signature check "
           "failed (Owner signature does not recover to the manifest owner address.) The "
           "owner's signature vouches for no value.";
    // The empty mark means only the note is checked, because a package without a record has no
    // per-value mark.
    QTest::newRow("no record") << "v1-no-record.qvnproof" << QString()
                               << "This package has no proof record: no value is signed.";
}

void TestVerificationReportPdf::recordMarksFollowTheSignatureCheck() {
    QFETCH(QString, file);
    QFETCH(QString, mark);
    QFETCH(QString, note);
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("report.pdf"));
    writeVerificationReportPdf(goldenReport({}, file), destination);
    const QString text = pdfText(destination);
    QVERIFY2(text.contains(note), qPrintable(text));
    if (!mark.isEmpty())
        QVERIFY2(text.contains(mark), qPrintable(text));
    // Outside the image package, the capitalised word must not appear at all. The match is
    // case-sensitive, so the lower-case "no value is signed" does not count, and "Signature
    // failed" does not contain the word.
    if (!file.contains(QLatin1String("image-match")))
        QVERIFY2(!text.contains(QLatin1String("Signed")), qPrintable(text));
}

void TestVerificationReportPdf::saysWhenThePackageWasNotReadWhole() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("report.pdf"));
    VerificationReport report = goldenReport();
    // Clearing the optional hash marks a package that was not read whole; the writer then prints
    // the not-computed sentence instead of a value.
    report.packageSha256.reset();
    writeVerificationReportPdf(report, destination);
    const QString text = pdfText(destination);
    QVERIFY2(text.contains(QStringLiteral("SHA-256 of the package file: not computed (this check "
                                          "did not read the whole file).")),
             qPrintable(text));
}

void TestVerificationReportPdf::packageTextsAreMadeSafeToShow() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("report.pdf"));
    // U+202E is the right-to-left override; the report must print it as the visible escape rather
    // than let it reorder the text after it.
    writeVerificationReportPdf(goldenReport(u"Harbour\u202Egpj.exe"_qs), destination);
    QVERIFY2(pdfText(destination).contains(QStringLiteral("Harbour[U+202E]gpj.exe")),
             qPrintable(pdfText(destination)));
}

void TestVerificationReportPdf::mediaFactsAreSetApartFromTheChecks() {
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("report.pdf"));
    VerificationReport report = goldenReport();
    // A reader answer with two facts, one carrying the same override character, parsed the way the
    // viewer parses it.
    const MediaFacts facts = MediaFacts::fromReaderAnswer(
        R"({"v":1,"mediaType":"image/jpeg","facts":[
            {"key":"cameraMake","value":"Acme\u202egpj","source":"EXIF Make"},
            {"key":"captureTime","value":"2024-03-05T08:08:09+01:00","source":"EXIF DateTimeOriginal"}]})");
    // The facts are compared with the unlocked media, which yields the media-type sentence checked
    // last.
    report.mediaFacts = MediaFactsResult::read(facts, compareWithPackage(facts, *report.media));
    writeVerificationReportPdf(report, destination);
    const QString text = pdfText(destination);
    const qsizetype checks = text.indexOf(QStringLiteral("File — confirmed."));
    const qsizetype heading =
        text.indexOf(QStringLiteral("Media facts What the file itself says (not "
                                    "checked: the file's own metadata can "
                                    "be edited by anyone)."));
    // The facts heading must come after the first check line, so the facts are printed below the
    // checks and not among them.
    QVERIFY2(checks >= 0 && heading > checks, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Acme[U+202E]gpj")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("EXIF Make")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("observations, not checks. They change neither the File "
                                          "or Signature line nor the verdict.")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Media type: the file's bytes are image/jpeg, the type "
                                          "the record names.")),
             qPrintable(text));
}

void TestVerificationReportPdf::replacesAnExistingFile() {
    QTemporaryDir dir;
    // A file with other content already sits at the destination; the writer must overwrite it and
    // leave nothing beside it.
    const QString destination = writeFile(dir, QStringLiteral("report.pdf"), "an old report");
    writeVerificationReportPdf(goldenReport(), destination);
    QVERIFY(readFileOrDie(destination).startsWith("%PDF-"));
    QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("report.pdf")});
}

void TestVerificationReportPdf::refusedDestinations_data() {
    QTest::addColumn<QString>("name"); // inside a folder holding "file", "link", "pipe", "folder/"
    QTest::newRow("a link to a file") << "link";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
    // The parent folder does not exist, and the unchanged entry list afterwards shows it was not
    // created.
    QTest::newRow("missing folder") << "absent/report.pdf";
    // The destination is the very package the report describes, copied into the folder below.
    QTest::newRow("the package itself") << "package.qvnproof";
}

void TestVerificationReportPdf::refusedDestinations() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("file"), "x");
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
    // A named pipe with owner-only access; opening a pipe for writing can block until a reader
    // appears, so it has to be refused instead.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600),
             0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    VerificationReport report = goldenReport();
    const QByteArray packageBytes = readFileOrDie(report.package);
    // Copying the package into the folder lets the last data row name it as the destination.
    report.package = writeFile(dir, QStringLiteral("package.qvnproof"), packageBytes);
    // A snapshot of the folder taken before the attempt, so the later comparison proves nothing
    // was added, removed or renamed.
    const QStringList before = entriesOf(dir.path());
    try {
        writeVerificationReportPdf(report, dir.filePath(name));
        // Reached only when the writer returns normally; any exception other than FileSystemError
        // also fails the test.
        QFAIL("the report was written");
    } catch (const FileSystemError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("cannot save to ")),
                 qPrintable(error.message()));
    }
    QCOMPARE(entriesOf(dir.path()), before);
    QCOMPARE(readFileOrDie(file), QByteArray("x"));
    QCOMPARE(readFileOrDie(report.package), packageBytes);
    // The link must still be a link, not replaced by a regular file.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link"))).isSymLink());
}

QTEST_MAIN(TestVerificationReportPdf)
#include "tst_verification_report_pdf.moc"
