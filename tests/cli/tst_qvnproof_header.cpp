/*
 * Runs the qvnproof inspect command, and verify once, on packages sealed in temporary folders,
 * then checks the JSON header report and the aligned text rows. v1Package seals a version-1
 * package with a signed record; v2Package seals a chunked version-2 package whose record carries
 * the optional parts built by anchoredRecord. The JSON tests check how record keys are mapped and
 * which absent parts come out as null. The text tests build their expected lines with row(). The
 * malformed-package tests expect exit 3 with an error message in place of a header.
 */
#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::test;

namespace {

// The record is signed over the media's hash, its size and the options' own mime, so it agrees
// with the header that sealV1 writes. The JSON test expects this mime to be image/jpeg and the KDF
// to use 2 iterations.
QString v1Package(const QTemporaryDir &dir, const QByteArray &media) {
    V1SealOptions options;
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    return writeFile(dir, QStringLiteral("v1.qvnproof"), sealV1(media, options).bytes);
}

// A record with every optional part: lower bound, anchoring, chain and contract.
QJsonObject anchoredRecord(const QByteArray &media) {
    QJsonObject record =
        signedProofRecord(sha256Hex(media), media.size(), QStringLiteral("video/mp4"));
    // The manifest is copied out, edited and inserted back, because toObject() returns a copy.
    QJsonObject manifest = record.value(QStringLiteral("manifest")).toObject();
    // The report exposes this object as lowerBound, with block_hash renamed to blockHash.
    manifest.insert(QStringLiteral("lower_bound"),
                    QJsonObject{{QStringLiteral("block"), 5123456},
                                {QStringLiteral("block_hash"),
                                 QStringLiteral("0x") + QString(64, QLatin1Char('a'))},
                                {QStringLiteral("chain"), QStringLiteral("polygon")}});
    manifest.insert(QStringLiteral("device_key_class"), QStringLiteral("secure-enclave"));
    record.insert(QStringLiteral("manifest"), manifest);
    // These become anchorTransaction and anchorBlock in the report; the v1 record leaves both out,
    // so there they are null.
    record.insert(QStringLiteral("chain_tx_hash"),
                  QStringLiteral("0x") + QString(64, QLatin1Char('b')));
    record.insert(QStringLiteral("anchor_block_number"), 5123460);
    record.insert(QStringLiteral("chain_id"), 80002);
    record.insert(QStringLiteral("contract_address"),
                  QStringLiteral("0x1111111111111111111111111111111111111111"));
    return record;
}

// 1000-byte plain chunks and 3 KDF iterations; version2Json expects 4 chunks of 1000 bytes for its
// 2500-byte media.
QString v2Package(const QTemporaryDir &dir, const QByteArray &media) {
    V2SealOptions options;
    options.plainChunkBytes = 1000;
    options.iterations = 3;
    options.proof = anchoredRecord(media);
    return writeFile(dir, QStringLiteral("v2.qvnproof"), sealV2(media, options).bytes);
}

// One line of the text form: the label and its colon padded to 23 columns.
QString row(const QString &label, const QString &value) {
    // For example, "Chain id:" has 9 characters and gets 14 spaces before its value. leftJustified
    // never truncates, so the 22-character "Anchoring transaction:" gets just one space.
    return (label + QLatin1Char(':')).leftJustified(23) + value;
}

// Builds "inspect [--json] <package>" and runs the tool.
CliRun inspect(const QString &package, bool json) {
    QStringList arguments = {QStringLiteral("inspect")};
    if (json)
        arguments << QStringLiteral("--json");
    return runQvnproof(arguments << package);
}

} // namespace

class TestQvnproofInspect : public QObject {
    Q_OBJECT

private slots:
    void version1Json();
    void version2Json();
    void version1Text();
    void version2Text();
    void malformedPackage();
    void metaValueOfTheWrongKind_data();
    void metaValueOfTheWrongKind();
};

// A v1 package has no chunking and, with this record, no lower bound or anchoring, so all of these
// must come out as JSON null rather than being left out.
void TestQvnproofInspect::version1Json() {
    QTemporaryDir dir;
    const QByteArray media(700, 'p');
    const QString package = v1Package(dir, media);
    const CliRun run = inspect(package, true);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject header = run.json();
    QCOMPARE(header.value(QStringLiteral("package")).toString(), package);
    QVERIFY(header.value(QStringLiteral("error")).isNull());
    QCOMPARE(header.value(QStringLiteral("version")).toInt(), 1);
    QCOMPARE(header.value(QStringLiteral("fingerprint")).toString(), sha256Hex(media));
    QCOMPARE(header.value(QStringLiteral("mime")).toString(), QStringLiteral("image/jpeg"));
    QCOMPARE(header.value(QStringLiteral("length")).toInteger(), 700);
    QCOMPARE(header.value(QStringLiteral("kdf")).toObject(),
             (QJsonObject{{QStringLiteral("algorithm"), QStringLiteral("pbkdf2-hmac-sha256")},
                          {QStringLiteral("iterations"), 2}}));
    QVERIFY(header.value(QStringLiteral("chunking")).isNull());
    const QJsonObject record = header.value(QStringLiteral("record")).toObject();
    QCOMPARE(record.value(QStringLiteral("capturedAt")).toString(),
             QStringLiteral("2024-03-05T07:08:09Z"));
    QCOMPARE(record.value(QStringLiteral("ownerAddress")).toString(), testOwnerAddress());
    QCOMPARE(record.value(QStringLiteral("deviceKeyClass")).toString(), QStringLiteral("software"));
    QVERIFY(record.value(QStringLiteral("lowerBound")).isNull());
    QCOMPARE(record.value(QStringLiteral("manifestHash")).toString().size(), 64);
    // Neither the chain id nor the contract address is set in this file, so both come from the
    // signed record's own defaults.
    QCOMPARE(record.value(QStringLiteral("chainId")).toInt(), 137);
    QCOMPARE(record.value(QStringLiteral("contractAddress")).toString(),
             QStringLiteral("0x5A0b54D5dc17e0AadC383d2db43B0a0D3E029c4c"));
    QVERIFY(record.value(QStringLiteral("anchorTransaction")).isNull());
    QVERIFY(record.value(QStringLiteral("anchorBlock")).isNull());
}

// Checks that the v2 header reports chunking and that every optional record part is mapped to its
// camelCase key.
void TestQvnproofInspect::version2Json() {
    QTemporaryDir dir;
    const QByteArray media(2500, 'v');
    const CliRun run = inspect(v2Package(dir, media), true);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject header = run.json();
    QCOMPARE(header.value(QStringLiteral("version")).toInt(), 2);
    QCOMPARE(header.value(QStringLiteral("mime")).toString(), QStringLiteral("video/mp4"));
    QCOMPARE(header.value(QStringLiteral("chunking")).toObject(),
             (QJsonObject{{QStringLiteral("chunks"), 4}, {QStringLiteral("chunkBytes"), 1000}}));
    QCOMPARE(
        header.value(QStringLiteral("kdf")).toObject().value(QStringLiteral("iterations")).toInt(),
        3);
    const QJsonObject record = header.value(QStringLiteral("record")).toObject();
    QCOMPARE(record.value(QStringLiteral("deviceKeyClass")).toString(),
             QStringLiteral("secure-enclave"));
    QCOMPARE(record.value(QStringLiteral("lowerBound")).toObject(),
             (QJsonObject{{QStringLiteral("chain"), QStringLiteral("polygon")},
                          {QStringLiteral("block"), 5123456},
                          {QStringLiteral("blockHash"),
                           QStringLiteral("0x") + QString(64, QLatin1Char('a'))}}));
    QCOMPARE(record.value(QStringLiteral("chainId")).toInt(), 80002);
    QCOMPARE(record.value(QStringLiteral("contractAddress")).toString(),
             QStringLiteral("0x1111111111111111111111111111111111111111"));
    QCOMPARE(record.value(QStringLiteral("anchorTransaction")).toString(),
             QStringLiteral("0x") + QString(64, QLatin1Char('b')));
    QCOMPARE(record.value(QStringLiteral("anchorBlock")).toInteger(), 5123460);
}

// The first ten lines must appear in exactly this order. The later rows are only looked for
// anywhere in the text.
void TestQvnproofInspect::version1Text() {
    QTemporaryDir dir;
    const QByteArray media(700, 'p');
    const QString package = v1Package(dir, media);
    const CliRun run = inspect(package, false);
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(run.out);
    const QStringList expected = {
        row(QStringLiteral("Package"), package),
        row(QStringLiteral("Format version"), QStringLiteral("1")),
        row(QStringLiteral("Media fingerprint"), sha256Hex(media)),
        row(QStringLiteral("MIME type"), QStringLiteral("image/jpeg")),
        row(QStringLiteral("Length"), QStringLiteral("700 bytes")),
        row(QStringLiteral("Key derivation"), QStringLiteral("pbkdf2-hmac-sha256, 2 iterations")),
        row(QStringLiteral("Captured"), QStringLiteral("2024-03-05T07:08:09Z")),
        row(QStringLiteral("Owner address"), testOwnerAddress()),
        row(QStringLiteral("Device key class"), QStringLiteral("software")),
        row(QStringLiteral("Lower bound"), QStringLiteral("none")),
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, expected.size()), expected);
    // A v1 package must print no Chunking row at all, not a row saying none.
    QVERIFY(!text.contains(QStringLiteral("Chunking")));
    // Surrounding the row with newlines makes it match a whole line, not the start of a longer
    // value.
    QVERIFY(text.contains(QLatin1Char('\n') +
                          row(QStringLiteral("Anchoring transaction"), QStringLiteral("none")) +
                          QLatin1Char('\n')));
    QVERIFY(text.contains(QLatin1Char('\n') +
                          row(QStringLiteral("Chain id"), QStringLiteral("137")) +
                          QLatin1Char('\n')));
}

void TestQvnproofInspect::version2Text() {
    QTemporaryDir dir;
    const CliRun run = inspect(v2Package(dir, QByteArray(2500, 'v')), false);
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(run.out);
    QVERIFY2(
        text.contains(QLatin1Char('\n') +
                      row(QStringLiteral("Chunking"), QStringLiteral("4 chunks of 1000 bytes")) +
                      QLatin1Char('\n')),
        qPrintable(text));
    QVERIFY(text.contains(QLatin1Char('\n') + row(QStringLiteral("Lower bound"),
                                                  QStringLiteral("block 5123456 on polygon (0x"))));
    // The anchoring block is printed in parentheses at the end of the anchoring transaction line.
    QVERIFY(text.contains(QStringLiteral(" (block 5123460)\n")));
}

// The header's magic is wrong. The text form must print nothing on stdout and exactly one error
// line on stderr, while the JSON form still names the package.
void TestQvnproofInspect::malformedPackage() {
    QTemporaryDir dir;
    const QString package =
        writeFile(dir, QStringLiteral("bad.qvnproof"), headerBytes("NOTPROOF", 1, 2) + "{}");
    const CliRun text = inspect(package, false);
    QCOMPARE(text.exitCode, 3);
    QVERIFY(text.out.isEmpty());
    QVERIFY(text.err.startsWith("qvnproof: "));
    QCOMPARE(text.err.count('\n'), 1);

    const CliRun json = inspect(package, true);
    QCOMPARE(json.exitCode, 3);
    QCOMPARE(json.json().value(QStringLiteral("package")).toString(), package);
    QVERIFY(!json.json().value(QStringLiteral("error")).toString().isEmpty());
}

void TestQvnproofInspect::metaValueOfTheWrongKind_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("inspect") << "inspect";
    QTest::newRow("verify") << "verify";
}

// A malformed package like any other: the viewer's notFound.
void TestQvnproofInspect::metaValueOfTheWrongKind() {
    QFETCH(QString, command);
    QTemporaryDir dir;
    QJsonObject meta = sampleMeta();
    QJsonObject kdf = meta.value(QStringLiteral("kdf")).toObject();
    kdf.insert(QStringLiteral("iterations"), QStringLiteral("many"));
    meta.insert(QStringLiteral("kdf"), kdf);
    const QString package = writeFile(dir, QStringLiteral("odd.qvnproof"), containerBytes(1, meta));
    // Both commands get "secret\n" on stdin, but only verify is told to read its password from
    // there; both must fail on the header first.
    QStringList arguments = {command, QStringLiteral("--json")};
    if (command == QLatin1String("verify"))
        arguments << QStringLiteral("--password-stdin");
    const CliRun run = runQvnproof(arguments << package, "secret\n");
    QCOMPARE(run.exitCode, 3);
    // The message names the key that could not be read, in curly quotes, and is the same for
    // inspect and verify.
    QCOMPARE(run.json().value(QStringLiteral("error")).toString(),
             QStringLiteral("This package is malformed: its “iterations” value cannot be read. "
                            "Ask the sender for a new copy."));
}

QTEST_GUILESS_MAIN(TestQvnproofInspect)
#include "tst_qvnproof_header.moc"
