// A package may hold texts of any length (a version-1 title of a hundred
// megabytes): qvnproof's reports cut them as the window does, titles and save
// names to 1,000 characters and descriptions to 20,000, with "…".
#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::test;

namespace {

// A single character, so every expected cut value is exactly one character longer than its limit.
const QString ellipsis = QStringLiteral("…");

// The value a report is expected to hold for a text over its limit: the first `length` characters,
// then the ellipsis. For the 5,600-character title cut to 1,000 this gives 1,001 characters. It
// appends the ellipsis unconditionally, so only use it for texts longer than `length`.
QString cut(const QString &text, qsizetype length) {
    return text.left(length) + ellipsis;
}

// The value of the row with `label` in a text table ("Label:   value").
QString rowValue(const QString &table, const QString &label) {
    // Takes the first line that starts with the label and a colon, and drops the label, the colon
    // and the padding. For "MIME type:   image/…" with label "MIME type" it returns "image/…".
    for (const QString &line : table.split(u'\n')) {
        if (line.startsWith(label + u':'))
            return line.mid(label.size() + 1).trimmed();
    }
    // No matching row gives an empty string, so the QCOMPARE fails and reports the difference
    // instead of crashing.
    return {};
}

} // namespace

class TestQvnproofLongTexts : public QObject {
    Q_OBJECT

private slots:
    // Each test runs twice, once on the text report and once on the --json report.
    void verifyCutsTheSealedTexts_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("json") << true;
    }
    void verifyCutsTheSealedTexts() {
        QFETCH(bool, json);
        QTemporaryDir dir;
        const QByteArray media("a picture");
        V1SealOptions options;
        // 700 × "harbour " is 5,600 characters and 3,000 × "low tide " is 27,000: both are well
        // over their limits of 1,000 and 20,000.
        options.title = QStringLiteral("harbour ").repeated(700);         // 5,600 characters
        options.description = QStringLiteral("low tide ").repeated(3000); // 27,000
        // The record is signed over the digest, length and MIME type of these very bytes, so
        // verify ends on a match and exits with 0.
        options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
        const QString package =
            writeFile(dir, QStringLiteral("long.qvnproof"), sealV1(media, options).bytes);
        QStringList arguments = {QStringLiteral("verify"), QStringLiteral("--password-stdin")};
        if (json)
            arguments << QStringLiteral("--json");
        // --password-stdin reads the password as one line from standard input, so it ends with a
        // newline.
        const CliRun run = runQvnproof(arguments << package, options.password.toUtf8() + '\n');
        QCOMPARE(run.exitCode, 0);

        // 125 × "harbour_" is exactly 1,000 characters. The report's save name must start with
        // them and then end in the ellipsis.
        const QString saveName = QStringLiteral("harbour_").repeated(125); // 1,000 characters
        if (!json) {
            const QStringList lines = QString::fromUtf8(run.out).split(u'\n');
            QVERIFY(lines.contains(
                QStringLiteral("Media: %1 (image/jpeg, 9 bytes)").arg(cut(saveName, 1000))));
            return;
        }
        const QJsonObject report = run.json();
        const QJsonObject shown = report.value(QStringLiteral("media")).toObject();
        QCOMPARE(shown.value(QStringLiteral("title")).toString(), cut(options.title, 1000));
        QCOMPARE(shown.value(QStringLiteral("description")).toString(),
                 cut(options.description, 20000));
        QCOMPARE(shown.value(QStringLiteral("downloadName")).toString(), cut(saveName, 1000));
        // The record's values carry the same cut texts as the media block, the save name among
        // them.
        const QJsonObject values = report.value(QStringLiteral("record"))
                                       .toObject()
                                       .value(QStringLiteral("values"))
                                       .toObject();
        QCOMPARE(values.value(QStringLiteral("title")).toString(), cut(options.title, 1000));
        QCOMPARE(values.value(QStringLiteral("description")).toString(),
                 cut(options.description, 20000));
        QCOMPARE(values.value(QStringLiteral("saveName")).toString(), cut(saveName, 1000));
        // A cap on the whole JSON report's size, so the long texts cannot show up in it many times
        // over.
        QVERIFY(run.out.size() < 100000);
    }

    void inspectCutsTheHeaderTexts_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("json") << true;
    }
    // inspect reads only the header, so this test gives no password and needs no sealed body.
    void inspectCutsTheHeaderTexts() {
        QFETCH(bool, json);
        QTemporaryDir dir;
        // "image/" repeated 1,000 times is 6,000 characters; "key " repeated 1,000 times is 4,000.
        // Both are cut at 1,000.
        const QString mime = QStringLiteral("image/").repeated(1000);
        QJsonObject record = sampleProofRecord();
        QJsonObject manifest = record.value(QStringLiteral("manifest")).toObject();
        manifest.insert(QStringLiteral("device_key_class"), QStringLiteral("key ").repeated(1000));
        record.insert(QStringLiteral("manifest"), manifest);
        SampleMeta fields;
        fields.mime = mime;
        fields.proof = record;
        // A version-1 container with an empty body. inspect still exits with 0 because it reports
        // the header alone.
        const QString package = writeFile(dir, QStringLiteral("long.qvnproof"),
                                          containerBytes(1, sampleMeta(fields), {}));
        QStringList arguments = {QStringLiteral("inspect")};
        if (json)
            arguments << QStringLiteral("--json");
        const CliRun run = runQvnproof(arguments << package);
        QCOMPARE(run.exitCode, 0);
        if (!json) {
            const QString text = QString::fromUtf8(run.out);
            // In the text report these fields are rows of a label table, found by their labels.
            QCOMPARE(rowValue(text, QStringLiteral("MIME type")), cut(mime, 1000));
            QCOMPARE(rowValue(text, QStringLiteral("Device key class")),
                     cut(QStringLiteral("key ").repeated(1000), 1000));
            return;
        }
        const QJsonObject report = run.json();
        QCOMPARE(report.value(QStringLiteral("mime")).toString(), cut(mime, 1000));
        QCOMPARE(report.value(QStringLiteral("record"))
                     .toObject()
                     .value(QStringLiteral("deviceKeyClass"))
                     .toString(),
                 cut(QStringLiteral("key ").repeated(1000), 1000));
    }
};

QTEST_GUILESS_MAIN(TestQvnproofLongTexts)
#include "tst_qvnproof_long_texts.moc"
