#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qvn;
using namespace qvn::test;

namespace {

const QString imageFingerprint =
    QStringLiteral("31462d54db0773b0040e82cd73846802363f2b06e3b5f76668b65ff77f606fcb");

QString goldenPackage(const QString &name) {
    return goldenDir() + QLatin1Char('/') + name;
}

CliRun compare(const QString &package, const QString &file, bool json = true) {
    QStringList arguments = {QStringLiteral("compare")};
    if (json)
        arguments << QStringLiteral("--json");
    return runQvnproof(arguments << package << file);
}

} // namespace

class TestQvnproofCompare : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_media; // the media sealed in v1-image-match

private slots:
    void initTestCase();
    void comparesWithTheSealedMedia_data();
    void comparesWithTheSealedMedia();
    void textReport();
    void packageWithoutRecord();
    void packageWhoseRecordNamesOtherMedia();
    void unreadableFile_data();
    void unreadableFile();
    void unreadableOrMalformedPackage_data();
    void unreadableOrMalformedPackage();
};

void TestQvnproofCompare::initTestCase() {
    QVERIFY(m_dir.isValid());
    const ProofPackageRestorer restorer = defaultRestorer();
    const QString path = m_dir.filePath(QStringLiteral("harbour.jpg"));
    restorer.unlockToFile(path, QStringLiteral("correct horse battery staple"),
                          restorer.inspectFile(goldenPackage("v1-image-match.qvnproof")));
    m_media = readFileOrDie(path);
    QCOMPARE(sha256Hex(m_media), imageFingerprint);
}

void TestQvnproofCompare::comparesWithTheSealedMedia_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verdict");
    QByteArray changed = readFileOrDie(m_dir.filePath(QStringLiteral("harbour.jpg")));
    changed[1000] = char(changed[1000] ^ 0x20);
    QTest::newRow("the sealed media")
        << readFileOrDie(m_dir.filePath(QStringLiteral("harbour.jpg"))) << 0 << "sameBytes";
    QTest::newRow("one byte changed") << changed << 1 << "differentBytes";
    QTest::newRow("empty file") << QByteArray() << 1 << "differentBytes";
}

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
    QCOMPARE(report.value(QStringLiteral("fileLength")).toInteger(), file.size());
    QCOMPARE(report.value(QStringLiteral("packageSha256")).toString(), imageFingerprint);
    QCOMPARE(report.value(QStringLiteral("recordSha256")).toString(), imageFingerprint);
}

void TestQvnproofCompare::textReport() {
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), m_media);
    const CliRun run = compare(goldenPackage("v1-image-match.qvnproof"), path, false);
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(1), QStringLiteral("File:                %1").arg(path).toUtf8());
    QCOMPARE(
        lines.at(4),
        QStringLiteral("File fingerprint:    %1 (48213 bytes)").arg(imageFingerprint).toUtf8());
    QCOMPARE(lines.at(5), QByteArray("Verdict:             same. The file is byte for byte the "
                                     "media sealed in this package."));
}

void TestQvnproofCompare::packageWithoutRecord() {
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), m_media);
    const CliRun run = compare(goldenPackage("v1-no-record.qvnproof"), path);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json().value(QStringLiteral("verdict")).toString(), QStringLiteral("sameBytes"));
    QCOMPARE(run.json().value(QStringLiteral("recordSha256")), QJsonValue(QJsonValue::Null));
}

// No file can be the media of a header and a record that name different media.
void TestQvnproofCompare::packageWhoseRecordNamesOtherMedia() {
    const QJsonObject record =
        sampleProofRecord(SampleManifest().withSha256(sha256Hex("other media")).json());
    const QString package = writeFile(
        m_dir, QStringLiteral("disagrees.qvnproof"),
        containerBytes(1, SampleMeta().withSha256(imageFingerprint).withProof(record).json()));
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), m_media);
    const CliRun run = compare(package, path);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json().value(QStringLiteral("verdict")).toString(),
             QStringLiteral("recordDisagrees"));
    QCOMPARE(run.json().value(QStringLiteral("recordSha256")).toString(), sha256Hex("other media"));
    const CliRun text = compare(package, path, false);
    QVERIFY2(text.out.contains("Verdict:             record disagrees. The package header and "
                               "its signed record name different media; the file's fingerprint "
                               "matches the package header's."),
             text.out.constData());
}

void TestQvnproofCompare::unreadableFile_data() {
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
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600),
             0);
    const QString file = dir.filePath(name);
    const CliRun run = compare(goldenPackage("v1-image-match.qvnproof"), file);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 66);
    const QJsonObject report = run.json();
    QVERIFY(report.value(QStringLiteral("error"))
                .toString()
                .startsWith(QStringLiteral("Cannot open %1: ").arg(file)));
    QCOMPARE(report.value(QStringLiteral("verdict")), QJsonValue(QJsonValue::Null));
    QCOMPARE(report.value(QStringLiteral("packageSha256")).toString(), imageFingerprint);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.startsWith("qvnproof: Cannot open "));
}

void TestQvnproofCompare::unreadableOrMalformedPackage_data() {
    QTest::addColumn<QByteArray>("package"); // written as "package.qvnproof" unless empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // how the report's error begins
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
    QCOMPARE(report.value(QStringLiteral("packageSha256")), QJsonValue(QJsonValue::Null));
    QCOMPARE(run.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestQvnproofCompare)
#include "tst_qvnproof_compare.moc"
