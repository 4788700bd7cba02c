/*
 * Runs the qvnproof command-line tool's compare command and checks its exit code, JSON report
 * fields and text report lines. initTestCase unlocks the golden v1-image-match package once into
 * m_dir as harbour.jpg and keeps its bytes in m_media. The later tests compare copies of those
 * bytes, or altered bytes, against that golden package and against packages built here. The forged
 * cases show that a file matching the header's fingerprint is reported as signed only when the
 * record's owner signature is confirmed. The remaining tests cover a record naming other media,
 * files that cannot be opened, and packages that are missing or malformed.
 */
#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/test_signer.h"
#include "support/unlock_outcome.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// SHA-256 hex of the media sealed in the golden package; initTestCase fails unless the unlocked
// bytes hash to exactly this.
const QString imageFingerprint =
    QStringLiteral("31462d54db0773b0040e82cd73846802363f2b06e3b5f76668b65ff77f606fcb");
// The address the golden package's signature is expected to recover to, as shown in both the JSON
// detail and the text verdict.
const QString goldenOwner = QStringLiteral("0xdb66752900efe41310e886b2f0d2ebbc48d2a68c");

// Joins a file name onto goldenDir() with a single '/'.
QString goldenPackage(const QString &name) {
    return goldenDir() + QLatin1Char('/') + name;
}

CliRun compare(const QString &package, const QString &file, bool json = true) {
    QStringList arguments = {QStringLiteral("compare")};
    if (json)
        arguments << QStringLiteral("--json");
    return runQvnproof(arguments << package << file);
}

// A package anyone can make in seconds for any photo: a header naming the
// photo's fingerprint, a record as `proof` makes it (none when empty) and a
// random body that nothing has sealed.
QByteArray forgedPackage(const QString &fingerprint, qint64 length, const QString &proof) {
    // Stays empty for any proof string not matched below, such as the "" of the "no record" row,
    // so no record is attached at all.
    QJsonObject record;
    if (proof == QLatin1String("garbage signature")) {
        record = signedProofRecord(fingerprint, length, QStringLiteral("image/jpeg"));
        // Overwrites the signature with "0x" followed by 130 '1' digits; the matching row expects
        // the status "failed" with "could not be checked".
        record.insert(QStringLiteral("owner_signature"),
                      QStringLiteral("0x") + QString(130, QLatin1Char('1')));
    } else if (proof == QLatin1String("another key's signature")) {
        SignedRecordFields fields;
        fields.mediaSha256 = fingerprint;
        fields.mediaLength = length;
        fields.mime = QStringLiteral("image/jpeg");
        // Key 7 signs while the manifest still names testOwnerAddress(), so the signature recovers
        // to a different address than the manifest's owner.
        fields.privateKey = privateKeyOf(7);
        fields.ownerAddress = testOwnerAddress(); // names the owner, signed by another key
        record = signedProofRecord(fields);
    } else if (proof == QLatin1String("no signature")) {
        record = signedProofRecord(fingerprint, length, QStringLiteral("image/jpeg"));
        // An empty signature string, which the matching row expects to be reported as "absent"
        // rather than "failed".
        record.insert(QStringLiteral("owner_signature"), QString());
    }
    SampleMeta meta = SampleMeta().withSha256(fingerprint).withLength(length);
    if (!record.isEmpty())
        meta.withProof(record);
    // Random bytes, so the body seals nothing. The expected reports do not depend on the body's
    // contents, because compare is never given a password.
    QByteArray body(4096, Qt::Uninitialized);
    for (char &byte : body)
        byte = char(QRandomGenerator::global()->bounded(256));
    // A version-1 container whose header carries the given fingerprint and length whatever the
    // body holds.
    return containerBytes(1, meta.json(), body);
}

} // namespace

class TestQvnproofCompare : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by initTestCase and reused unchanged by every later test; the text reports give its
    // length as 48213 bytes.
    QByteArray m_media; // the media sealed in v1-image-match

private slots:
    void initTestCase();
    void comparesWithTheSealedMedia_data();
    void comparesWithTheSealedMedia();
    void textReport();
    void forgedPackages_data();
    void forgedPackages();
    void packageWithoutRecord();
    void packageWhoseRecordNamesOtherMedia();
    void unreadableFile_data();
    void unreadableFile();
    void unreadableOrMalformedPackage_data();
    void unreadableOrMalformedPackage();
};

// Must succeed before any other test, because the data functions and tests read harbour.jpg and
// m_media. The final QCOMPARE also confirms that the unlock produced the sealed bytes.
void TestQvnproofCompare::initTestCase() {
    QVERIFY(m_dir.isValid());
    const ProofPackageRestorer restorer = defaultRestorer();
    const QString path = m_dir.filePath(QStringLiteral("harbour.jpg"));
    restorer.unlockToFile(path, QStringLiteral("correct horse battery staple"),
                          restorer.inspectFile(goldenPackage("v1-image-match.qvnproof")));
    m_media = readFileOrDie(path);
    QCOMPARE(sha256Hex(m_media), imageFingerprint);
}

// Reads harbour.jpg from disk, so it depends on initTestCase having written it.
void TestQvnproofCompare::comparesWithTheSealedMedia_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verdict");
    QByteArray changed = readFileOrDie(m_dir.filePath(QStringLiteral("harbour.jpg")));
    // XOR with 0x20 flips one bit of byte 1000, so the length stays the same but the SHA-256 no
    // longer matches the package.
    changed[1000] = char(changed[1000] ^ 0x20);
    QTest::newRow("the sealed media")
        << readFileOrDie(m_dir.filePath(QStringLiteral("harbour.jpg"))) << 0 << "signedFingerprint";
    QTest::newRow("one byte changed") << changed << 1 << "differentBytes";
    // An empty file is still a readable file, so it gets a verdict (differentBytes, exit 1) rather
    // than an error.
    QTest::newRow("empty file") << QByteArray() << 1 << "differentBytes";
}

// The package and record fingerprints and the confirmed signature describe the package, not the
// file, so they are the same in every row. Only the verdict, the file fields and the match fields
// follow the file.
void TestQvnproofCompare::comparesWithTheSealedMedia() {
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QString, verdict);
    const QString package = goldenPackage("v1-image-match.qvnproof");
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), file);
    const CliRun run = compare(package, path);
    QVERIFY2(!run.crashed, run.err.constData());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.err.isEmpty());
    const QJsonObject report = run.json();
    QCOMPARE(report.value(QStringLiteral("package")).toString(), package);
    QCOMPARE(report.value(QStringLiteral("file")).toString(), path);
    QCOMPARE(report.value(QStringLiteral("error")), QJsonValue(QJsonValue::Null));
    QCOMPARE(report.value(QStringLiteral("verdict")).toString(), verdict);
    QCOMPARE(report.value(QStringLiteral("fileSha256")).toString(), sha256Hex(file));
    // Zero for the empty row; QByteArray::size() is compared directly with the reported integer.
    QCOMPARE(report.value(QStringLiteral("fileLength")).toInteger(), file.size());
    QCOMPARE(report.value(QStringLiteral("packageSha256")).toString(), imageFingerprint);
    QCOMPARE(report.value(QStringLiteral("recordSha256")).toString(), imageFingerprint);
    // Exit 0 is the only row where the file hashes to imageFingerprint, so it alone should report
    // a match on both header and record.
    const bool same = exitCode == 0;
    QCOMPARE(report.value(QStringLiteral("matched")).toString(),
             same ? QStringLiteral("headerAndRecord") : QStringLiteral("none"));
    QCOMPARE(report.value(QStringLiteral("matchedSha256")),
             same ? QJsonValue(imageFingerprint) : QJsonValue(QJsonValue::Null));
    QCOMPARE(report.value(QStringLiteral("signature")).toObject(),
             (QJsonObject{{QStringLiteral("name"), QStringLiteral("Signature")},
                          {QStringLiteral("status"), QStringLiteral("confirmed")},
                          {QStringLiteral("detail"),
                           QStringLiteral("Signature recovers to %1.").arg(goldenOwner)}}));
}

void TestQvnproofCompare::textReport() {
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), m_media);
    const CliRun run = compare(goldenPackage("v1-image-match.qvnproof"), path, false);
    QCOMPARE(run.exitCode, 0);
    // trimmed() drops the final newline, so split yields exactly the seven report lines and no
    // empty eighth entry.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(1), QStringLiteral("File:                %1").arg(path).toUtf8());
    QCOMPARE(lines.at(4),
             QStringLiteral("Signature:           confirmed. Signature recovers to %1.")
                 .arg(goldenOwner)
                 .toUtf8());
    QCOMPARE(
        lines.at(5),
        QStringLiteral("File fingerprint:    %1 (48213 bytes)").arg(imageFingerprint).toUtf8());
    QCOMPARE(lines.at(6), QStringLiteral("Verdict:             signed. The file is the media whose "
                                         "fingerprint the owner %1 signed (signature confirmed).")
                              .arg(goldenOwner)
                              .toUtf8());
}

// The header's fingerprint is plain text: a package written around any photo
// names it, and only the record's Signature check tells such a package from
// one the owner signed. Nothing here says "sealed in this package".
void TestQvnproofCompare::forgedPackages_data() {
    // Each row pairs a way of faking the proof with the status and detail the Signature check must
    // print.
    QTest::addColumn<QString>("proof");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("detail");
    // It is appended after "but " in the text verdict, so it must read as the end of that
    // sentence.
    QTest::addColumn<QString>("reason"); // the verdict's end
    QTest::newRow("garbage signature")
        << "garbage signature"
        << "failed"
        << "Owner signature could not be checked."
        << "the record's signature over it does not hold: Owner signature could not be checked.";
    QTest::newRow("another key's signature")
        << "another key's signature"
        << "failed"
        << "Owner signature does not recover to the manifest owner address."
        << "the record's signature over it does not hold: Owner signature does not recover to "
           "the manifest owner address.";
    QTest::newRow("no signature") << "no signature"
                                  << "absent"
                                  << "This package has no owner signature."
                                  << "no owner signature covers it: the record carries none.";
    // An empty proof makes forgedPackage attach no record, so the record fingerprint is reported
    // as none.
    QTest::newRow("no record") << ""
                               << "absent"
                               << "This package has no owner signature."
                               << "no owner signature covers it: the package has no proof record.";
}

// The photo really is the media whose fingerprint the forged header names, yet every row must end
// in exit 4 and "not signed", in both the text and the JSON form.
void TestQvnproofCompare::forgedPackages() {
    QFETCH(QString, proof);
    QFETCH(QString, status);
    QFETCH(QString, detail);
    QFETCH(QString, reason);
    const QString package = writeFile(m_dir, QStringLiteral("forged.qvnproof"),
                                      forgedPackage(imageFingerprint, m_media.size(), proof));
    const QString photo = writeFile(m_dir, QStringLiteral("photo.jpg"), m_media);

    const CliRun text = compare(package, photo, false);
    QCOMPARE(text.exitCode, 4);
    QVERIFY(text.err.isEmpty());
    const QString record =
        proof.isEmpty() ? QStringLiteral("none (no proof record)") : imageFingerprint;
    // The whole text output is compared, not single lines. %3 appears twice because the file's
    // fingerprint equals the package's.
    QCOMPARE(QString::fromUtf8(text.out),
             QStringLiteral("Package:             %1\n"
                            "File:                %2\n"
                            "Package fingerprint: %3\n"
                            "Record fingerprint:  %4\n"
                            "Signature:           %5. %6\n"
                            "File fingerprint:    %3 (48213 bytes)\n"
                            "Verdict:             not signed. The file has the fingerprint "
                            "written in the package, but %7\n")
                 .arg(package, photo, imageFingerprint, record, status, detail, reason));

    const CliRun json = compare(package, photo);
    QCOMPARE(json.exitCode, 4);
    const QJsonObject report = json.json();
    QCOMPARE(report.value(QStringLiteral("verdict")).toString(),
             QStringLiteral("unsignedFingerprint"));
    QCOMPARE(report.value(QStringLiteral("matched")).toString(),
             proof.isEmpty() ? QStringLiteral("header") : QStringLiteral("headerAndRecord"));
    QCOMPARE(report.value(QStringLiteral("matchedSha256")).toString(), imageFingerprint);
    QCOMPARE(report.value(QStringLiteral("signature")).toObject(),
             (QJsonObject{{QStringLiteral("name"), QStringLiteral("Signature")},
                          {QStringLiteral("status"), status},
                          {QStringLiteral("detail"), detail}}));
    QCOMPARE(report.value(QStringLiteral("fileSha256")).toString(), imageFingerprint);
    QCOMPARE(report.value(QStringLiteral("error")), QJsonValue(QJsonValue::Null));
}

// A golden package without a record: the file matches the header, but no signature covers it,
// giving exit 4.
void TestQvnproofCompare::packageWithoutRecord() {
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), m_media);
    const CliRun run = compare(goldenPackage("v1-no-record.qvnproof"), path);
    QCOMPARE(run.exitCode, 4);
    QCOMPARE(run.json().value(QStringLiteral("verdict")).toString(),
             QStringLiteral("unsignedFingerprint"));
    QCOMPARE(run.json().value(QStringLiteral("recordSha256")), QJsonValue(QJsonValue::Null));
}

// No file can be the media of a header and a record that name different media.
void TestQvnproofCompare::packageWhoseRecordNamesOtherMedia() {
    // The record's manifest names the hash of "other media", while the header names
    // imageFingerprint.
    const QJsonObject record =
        sampleProofRecord(SampleManifest().withSha256(sha256Hex("other media")).json());
    const QString package = writeFile(
        m_dir, QStringLiteral("disagrees.qvnproof"),
        containerBytes(1, SampleMeta().withSha256(imageFingerprint).withProof(record).json()));
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), m_media);
    const CliRun run = compare(package, path);
    // Exit 1 and recordDisagrees, even though the file matches the header, because the header and
    // the record cannot both describe it.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json().value(QStringLiteral("verdict")).toString(),
             QStringLiteral("recordDisagrees"));
    QCOMPARE(run.json().value(QStringLiteral("recordSha256")).toString(), sha256Hex("other media"));
    const CliRun text = compare(package, path, false);
    QVERIFY2(text.out.contains("Verdict:             record disagrees. The package header and "
                               "its record name different media; the file's fingerprint is the "
                               "package header's, which no signature covers."),
             text.out.constData());
}

void TestQvnproofCompare::unreadableFile_data() {
    // Each row names a path that cannot be read as a regular file: nothing at all, a directory,
    // and a FIFO.
    QTest::addColumn<QString>("name"); // inside a fresh folder holding "pipe" and "folder/"
    QTest::newRow("missing") << "missing.jpg";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a named pipe") << "pipe";
}

// Refused at once: a FIFO nobody writes to must not block the run.
void TestQvnproofCompare::unreadableFile() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A fresh FIFO is made for every row with mode 0600. The check for 0 makes a failed mkfifo
    // stop the test, instead of turning the pipe row into a "missing" case.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600),
             0);
    const QString file = dir.filePath(name);
    const CliRun run = compare(goldenPackage("v1-image-match.qvnproof"), file);
    QVERIFY(!run.crashed);
    // The package is still read and its fingerprint reported even though the file fails; only the
    // verdict is null.
    QCOMPARE(run.exitCode, 66);
    const QJsonObject report = run.json();
    QVERIFY(report.value(QStringLiteral("error"))
                .toString()
                .startsWith(QStringLiteral("Cannot open %1: ").arg(file)));
    QCOMPARE(report.value(QStringLiteral("verdict")), QJsonValue(QJsonValue::Null));
    QCOMPARE(report.value(QStringLiteral("packageSha256")).toString(), imageFingerprint);
    // The error reaches stderr as exactly one line with the tool's prefix, alongside the JSON
    // report on stdout.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.startsWith("qvnproof: Cannot open "));
}

void TestQvnproofCompare::unreadableOrMalformedPackage_data() {
    QTest::addColumn<QByteArray>("package"); // written as "package.qvnproof" unless empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // how the report's error begins
    // An empty byte array means nothing is written, so the path does not exist (exit 66). The
    // eight bytes "QVNPROOF" are too few for a header (exit 3).
    QTest::newRow("missing") << QByteArray() << 66 << "Cannot open ";
    QTest::newRow("short file") << QByteArray("QVNPROOF") << 3
                                << "Proof package header is truncated.";
}

void TestQvnproofCompare::unreadableOrMalformedPackage() {
    QFETCH(QByteArray, package);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = package.isEmpty()
                             ? dir.filePath(QStringLiteral("package.qvnproof"))
                             : writeFile(dir, QStringLiteral("package.qvnproof"), package);
    const QString file = writeFile(dir, QStringLiteral("copy.jpg"), m_media);
    const CliRun run = compare(path, file);
    QCOMPARE(run.exitCode, exitCode);
    const QJsonObject report = run.json();
    QVERIFY2(report.value(QStringLiteral("error")).toString().startsWith(error),
             run.out.constData());
    // Null in both rows, because no header is ever parsed from these packages.
    QCOMPARE(report.value(QStringLiteral("packageSha256")), QJsonValue(QJsonValue::Null));
    QCOMPARE(run.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestQvnproofCompare)
#include "tst_qvnproof_compare.moc"
