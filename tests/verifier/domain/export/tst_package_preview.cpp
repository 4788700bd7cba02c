/*
 * Tests ProofPackageRestorer's inspection, which reads only a package's fixed header and its JSON
 * meta and returns a preview: fingerprint, MIME type, length, an optional parsed proof record and
 * the source path. The header is 14 bytes: an 8-byte magic, a big-endian 16-bit version at offset
 * 8 and a big-endian 32-bit meta length at offset 10. The meta follows at offset 14. The tests
 * write crafted packages into a temporary folder and check each refusal's message, that the body
 * is never read, and that the file is closed on every outcome.
 */
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/domain/json_value_reader.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Messages are compared as whole strings, so the restorer must produce them word for word.
const QString truncated = "Proof package header is truncated.";
const QString tooLarge = "Proof package header is too large.";
const QString badFingerprint = "Sealed backup header carries an invalid media fingerprint.";

// Counts this process's open descriptors by listing /proc/self/fd; a count that grows across
// inspections shows a file left open.
int openDescriptorCount() {
    return int(QDir("/proc/self/fd")
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

class TestPackageInspection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    const ProofPackageRestorer m_restorer{nullptr};

    QString packageFile(const QByteArray &bytes) {
        return writeFile(m_dir, QStringLiteral("package.qvnproof"), bytes);
    }

    // Turns a FormatError into its message and success into a marker, so a row can expect either.
    // Other exception types still escape and fail the test.
    QString inspectionMessage(const QString &path) {
        try {
            m_restorer.inspectFile(path);
        } catch (const FormatError &error) {
            return error.message();
        }
        return QStringLiteral("<inspected>");
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void refusesMalformedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray meta = QJsonDocument(sampleMeta()).toJson(QJsonDocument::Compact);
        const QJsonObject badSha = SampleMeta().withSha256(sampleFingerprint() + "0").json();
        QTest::newRow("empty file") << QByteArray() << truncated;
        // Fewer than 14 bytes cannot hold the header, so both the empty file and 13 bytes are
        // reported as truncated.
        QTest::newRow("13 bytes") << containerBytes(1, meta).left(13) << truncated;
        // The length cap is checked before the magic. A length one byte over 8 MiB is refused as
        // too large even with a bad magic and no meta, and so is 2^32-1 with a good magic.
        QTest::newRow("meta length 8 MiB + 1, bad magic")
            << headerBytes("GARBAGE!", 77, 8388609) << tooLarge;
        QTest::newRow("meta length 2^32-1, good magic")
            << (headerBytes("QVNPROOF", 1, 0xFFFFFFFF) + meta) << tooLarge;
        // Truncation is also checked before the magic: a PDF-like start whose length field runs
        // past the end is reported as truncated, not as a missing header.
        QTest::newRow("not a package, length past the end")
            << (headerBytes("%PDF-1.7", 0x0A25, 4096) + QByteArray(100, 'x')) << truncated;
        // A declared length one byte longer than the meta present runs past the end of the file.
        QTest::newRow("meta cut short")
            << (headerBytes("QVNPROOF", 1, meta.size() + 1) + meta) << truncated;
        QTest::newRow("bad magic, length fits")
            << (headerBytes("QVNPROOX", 1, meta.size()) + meta)
            << "Not a QuorvaneCam proof package (missing QVNPROOF header).";
        // A known magic with an unsupported version is refused by its number. Version 2 with meta
        // whose v does not say 2 is refused as a mismatch.
        QTest::newRow("version 3")
            << containerBytes(3, meta) << "Unsupported proof package version 3.";
        QTest::newRow("version mismatch")
            << containerBytes(2, meta) << "Proof package version does not match its meta.";
        // A 65-digit fingerprint is rejected. When the record is also unparsable, the fingerprint
        // error is the one reported, since a bad record alone only leaves the preview without one.
        QTest::newRow("fingerprint of 65 digits") << containerBytes(1, badSha) << badFingerprint;
        QTest::newRow("bad fingerprint and unparsable record")
            << containerBytes(1, with(badSha, "proof", QJsonObject{{"manifest", 1}}))
            << badFingerprint;
    }
    void refusesMalformedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(inspectionMessage(packageFile(bytes)), message);
    }

    void emptyMetaFailsAsJson() {
        QString jsonMessage;
        try {
            json::parseStrictJson(QByteArray());
        } catch (const FormatError &error) {
            jsonMessage = error.message();
        }
        QVERIFY(!jsonMessage.isEmpty());
        // A zero meta length hands empty input to the strict JSON parser, so the refusal is the
        // parser's own message and the bytes after the header are ignored.
        QCOMPARE(inspectionMessage(packageFile(headerBytes("QVNPROOF", 1, 0) + "ignored body")),
                 jsonMessage);
    }

    void aValueOfTheWrongTypeIsMalformed() {
        const QJsonObject meta = sampleMeta();
        // media.len given as text instead of a number yields the malformed-package message, which
        // names the key.
        const QJsonObject textLength =
            with(meta, "media", with(meta.value("media").toObject(), "len", "1234"));
        QCOMPARE(inspectionMessage(packageFile(containerBytes(1, textLength))),
                 QStringLiteral("This package is malformed: its “len” value cannot be read. Ask "
                                "the sender for a new copy."));
        // A missing file raises FileSystemError, not FormatError, so it is checked directly rather
        // than through inspectionMessage.
        QVERIFY_THROWS_EXCEPTION(FileSystemError,
                                 m_restorer.inspectFile(m_dir.filePath("missing.qvnproof")));
    }

    // Only regular files are packages; a FIFO is refused at once instead of
    // blocking the reader until someone writes to it.
    void refusesWhatIsNotARegularFile() {
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.qvnproof"));
        // mkfifo returns 0 on success. The FIFO and the temporary folder itself must each give the
        // same not-a-regular-file message with their own path.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const auto messageFor = [this](const QString &path) {
            try {
                m_restorer.inspectFile(path);
            } catch (const FileSystemError &error) {
                return error.message();
            }
            return QString();
        };
        QCOMPARE(messageFor(fifo), QStringLiteral("Cannot open %1: not a regular file").arg(fifo));
        QCOMPARE(messageFor(m_dir.path()),
                 QStringLiteral("Cannot open %1: not a regular file").arg(m_dir.path()));
    }

    void readsPreviewFromHeaderAndMeta() {
        // The record's manifest keeps its own MIME type, image/jpeg, separate from the image/png
        // given in media. The body text is never loaded into the preview.
        const QJsonObject meta = SampleMeta()
                                     .withLength(48213)
                                     .withMime("image/png")
                                     .withProof(sampleProofRecord())
                                     .json();
        const QString path =
            packageFile(containerBytes(1, meta, "sealed body that inspection never reads"));
        const ProofPackagePreview preview = m_restorer.inspectFile(path);
        QCOMPARE(preview.container.version(), 1);
        QVERIFY(preview.container.body().isEmpty());
        QCOMPARE(preview.fingerprint, sampleFingerprint());
        QCOMPARE(preview.mime, QStringLiteral("image/png"));
        QCOMPARE(preview.length, 48213);
        QVERIFY(preview.record);
        QCOMPARE(preview.record->manifest.mime, QStringLiteral("image/jpeg"));
        QCOMPARE(preview.sourcePath, path);
    }

    void inspectFromBytesKeepsTheRestAsBody() {
        // Inspecting bytes in memory keeps everything after the meta as the body and leaves no
        // source path, unlike inspectFile.
        const ProofPackagePreview preview =
            ProofPackageRestorer::inspect(containerBytes(1, sampleMeta(), "body"));
        QCOMPARE(preview.container.body().toByteArray(), QByteArray("body"));
        QCOMPARE(preview.sourcePath, std::nullopt);
    }

    void normalisesTheFingerprint() {
        // For the preview's fingerprint, surrounding spaces and the 0X prefix are stripped and the
        // hex is lower-cased. The container's meta keeps the text as written.
        const QString written = "  0X" + sampleFingerprint().toUpper() + " ";
        const ProofPackagePreview preview = m_restorer.inspectFile(
            packageFile(containerBytes(1, SampleMeta().withSha256(written).json())));
        QCOMPARE(preview.fingerprint, sampleFingerprint());
        QCOMPARE(preview.container.meta().media.sha256, written);
    }

    void unparsableRecordMeansNoRecord_data() {
        QTest::addColumn<QJsonObject>("meta");
        const QJsonObject record = sampleProofRecord();
        const QJsonObject manifest = sampleManifest();
        // Each row leaves the proof missing, of the wrong type or with a bad field. None of them
        // refuses the package: the preview just has no record and still has its fingerprint.
        QTest::newRow("no proof") << sampleMeta();
        QTest::newRow("proof is text") << with(sampleMeta(), "proof", "signed");
        QTest::newRow("no owner_signature")
            << SampleMeta().withProof(without(record, "owner_signature")).json();
        QTest::newRow("manifest is a list")
            << SampleMeta().withProof(with(record, "manifest", QJsonArray())).json();
        QTest::newRow("bad captured_at")
            << SampleMeta()
                   .withProof(sampleProofRecord(with(manifest, "captured_at", "2024-13-01")))
                   .json();
        QTest::newRow("chain_id as text")
            << SampleMeta().withProof(with(record, "chain_id", "137")).json();
    }
    void unparsableRecordMeansNoRecord() {
        QFETCH(QJsonObject, meta);
        const ProofPackagePreview preview =
            m_restorer.inspectFile(packageFile(containerBytes(1, meta)));
        QVERIFY(!preview.record);
        QCOMPARE(preview.fingerprint, sampleFingerprint());
    }

    void neverReadsTheBody_data() {
        QTest::addColumn<QByteArray>("bytes");
        // A v2 meta for 5000 bytes in 1000-byte chunks inspects with no frames at all and with
        // garbage frames, since nothing past the meta is looked at.
        const QByteArray v2 = containerBytes(2, SampleMeta().withLength(5000).chunked(1000).json());
        QTest::newRow("v1, no body") << containerBytes(1, sampleMeta());
        QTest::newRow("v2, no frames") << v2;
        QTest::newRow("v2, garbage frames") << v2 + QByteArray(100, '\xFF');
        const QByteArray golden = readFileOrDie(goldenDir() + "/v2-clip-match.qvnproof");
        // A golden package cut short inside its first frame still inspects, because the body is
        // never read.
        QTest::newRow("v2 golden cut after one frame byte") << golden.left(14 + 952 + 1);
    }
    void neverReadsTheBody() {
        QFETCH(QByteArray, bytes);
        const ProofPackagePreview preview = m_restorer.inspectFile(packageFile(bytes));
        QVERIFY(preview.container.body().isEmpty());
    }

    void acceptsMetaOfExactlyTheCap() {
        QByteArray meta = QJsonDocument(sampleMeta()).toJson(QJsonDocument::Compact);
        // Padding compact JSON with spaces keeps it valid JSON and makes the meta exactly
        // maxMetaLength bytes long.
        meta.append(ProofPackageRestorer::maxMetaLength - meta.size(), ' ');
        const ProofPackagePreview preview =
            m_restorer.inspectFile(packageFile(containerBytes(1, meta, "body")));
        QCOMPARE(preview.fingerprint, sampleFingerprint());
    }

    void refusesMetaOneByteOverTheCap() {
        const QString path = packageFile(headerBytes("QVNPROOF", 1, 8388609));
        QFile file(path);
        // The file extends 1000 bytes past the claimed meta, so the length does not run past the
        // end. This makes the too-large check the one that must refuse it, without writing 8 MiB
        // of data.
        QVERIFY(file.resize(14 + 8388609 + 1000)); // sparse: the meta's place holds zeros
        QCOMPARE(inspectionMessage(path), tooLarge);
    }

    void closesTheFileOnEveryOutcome() {
        if (!QDir("/proc/self/fd").exists())
            QSKIP("needs /proc to count open files");
        const QString good =
            writeFile(m_dir, "good.qvnproof", containerBytes(1, sampleMeta(), "body"));
        // Claims 50 bytes of meta with none present, so it fails as truncated.
        const QString bad = writeFile(m_dir, "bad.qvnproof", headerBytes("QVNPROOF", 1, 50));
        const QString wrongType =
            writeFile(m_dir, "type.qvnproof", containerBytes(1, with(sampleMeta(), "v", "1")));
        // Two rounds each of a success and two kinds of FormatError run between the counts, which
        // must end where they began.
        const int before = openDescriptorCount();
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(m_restorer.inspectFile(good).sourcePath, good);
            QVERIFY_THROWS_EXCEPTION(FormatError, m_restorer.inspectFile(bad));
            QVERIFY_THROWS_EXCEPTION(FormatError, m_restorer.inspectFile(wrongType));
        }
        QCOMPARE(openDescriptorCount(), before);
        QVERIFY(QFile::remove(good)); // nothing holds the file
    }

    void inspectsEveryGoldenPackage_data() {
        QTest::addColumn<QString>("path");
        const QStringList files =
            QDir(goldenDir()).entryList({"*.qvnproof"}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << goldenDir() + "/" + file;
    }
    void inspectsEveryGoldenPackage() {
        QFETCH(QString, path);
        const QByteArray bytes = readFileOrDie(path);
        // Expected values come from decoding the file here with QJsonDocument, so each golden
        // package checks the restorer against a parse it does not share.
        const int headerVersion = (quint8(bytes.at(8)) << 8) | quint8(bytes.at(9));
        const quint32 metaLength = qFromBigEndian<quint32>(bytes.constData() + 10);
        const QJsonObject meta = QJsonDocument::fromJson(bytes.mid(14, metaLength)).object();
        const QJsonObject media = meta.value("media").toObject();

        const ProofPackagePreview preview = m_restorer.inspectFile(path);
        QCOMPARE(preview.container.version(), headerVersion);
        QCOMPARE(preview.container.meta().v, meta.value("v").toInteger());
        // The preview's fingerprint is the lower-cased form of the meta's sha256.
        QCOMPARE(preview.fingerprint, media.value("sha256").toString().toLower());
        QCOMPARE(preview.mime, media.value("mime").toString());
        QCOMPARE(preview.length, media.value("len").toInteger());
        QCOMPARE(bool(preview.record), meta.value("proof").isObject());
        if (preview.record)
            QCOMPARE(preview.record->manifest_hash,
                     meta.value("proof").toObject().value("manifest_hash").toString());
        QCOMPARE(preview.sourcePath, path);
        QVERIFY(preview.container.body().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPackageInspection)
#include "tst_package_preview.moc"
