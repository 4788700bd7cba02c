// qvnproof verify with several packages: one report per package in the order
// given, a summary on standard error, and the most serious exit status.

#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace qvn::test;

namespace {

// Packages sealed with default options are expected to unlock with this password in the match
// cases below.
const QString password = QStringLiteral("correct horse battery staple");

// The same bytes for every package, so each signed proof record is made over their SHA-256 hex
// digest and size.
QByteArray media() {
    return QByteArrayLiteral("\xff\xd8\xff\xe0 a small picture \x00\x01\x02");
}

// A version-1 package of `kind` written into `dir` as `name`.
QString packageOf(const QTemporaryDir &dir, const QString &name, const QString &kind,
                  V1SealOptions options = {}) {
    // "malformed" writes only the eight bytes "QVNPROOF" and "missing" writes nothing and returns
    // the path. Every other kind gets a proof signed over media(), and then "changed" seals
    // different media under that proof, "locked" seals with another password, and "details" drops
    // the proof. A kind such as "match" seals with the options as passed, so a caller's own
    // password is kept.
    if (kind == u"malformed")
        return writeFile(dir, name, QByteArrayLiteral("QVNPROOF"));
    if (kind == u"missing")
        return dir.filePath(name);
    options.proof = signedProofRecord(sha256Hex(media()), media().size(), options.mime);
    if (kind == u"changed")
        options.replacementMedia = QByteArrayLiteral("the picture after an edit");
    if (kind == u"locked")
        options.password = QStringLiteral("another password");
    if (kind == u"details")
        options.proof.reset();
    return writeFile(dir, name, sealV1(media(), options).bytes);
}

QStringList verifyArguments(const QStringList &options, const QStringList &packages) {
    return QStringList{QStringLiteral("verify"), QStringLiteral("--password-stdin")} + options +
           packages;
}

// One object per non-empty line. A single line that fails to parse makes the whole result empty,
// so the size and content comparisons fail instead of quietly skipping it.
QList<QJsonObject> jsonLines(const QByteArray &out) {
    QList<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        objects << QJsonDocument::fromJson(line, &error).object();
        if (error.error != QJsonParseError::NoError)
            return {};
    }
    return objects;
}

QStringList screensOf(const QList<QJsonObject> &reports) {
    QStringList screens;
    for (const QJsonObject &report : reports)
        screens << report.value(QStringLiteral("screen")).toString();
    return screens;
}

QStringList namesOf(const QList<QJsonObject> &reports) {
    QStringList names;
    for (const QJsonObject &report : reports)
        names << report.value(QStringLiteral("package")).toString();
    return names;
}

} // namespace

class TestQvnproofBatch : public QObject {
    Q_OBJECT

private slots:
    void mixedFolder_data();
    void mixedFolder();
    void onePasswordPerLine();
    void reportsInTheOrderGiven();
    void interruptStopsEveryCheck();
};

// The expected status is the most serious one among the packages: match alone gives 0, an unsigned
// package 1, a changed one 3, and a missing file 66, which outranks a locked package. Malformed
// and missing packages both count as "failed" in the summary.
void TestQvnproofBatch::mixedFolder_data() {
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summary");
    QTest::newRow("all match") << QStringList{"match", "match"} << 0
                               << "2 packages: 2 match, 0 changed, 0 details, 0 locked, 0 failed";
    QTest::newRow("one not signed") << QStringList{"match", "details"} << 1
                                    << "2 packages: 1 match, 0 changed, 1 details, 0 locked, 0 "
                                       "failed";
    QTest::newRow("match, changed, locked, malformed")
        << QStringList{"match", "changed", "locked", "malformed"} << 3
        << "4 packages: 1 match, 1 changed, 0 details, 1 locked, 1 failed";
    QTest::newRow("a file missing among them")
        << QStringList{"locked", "missing", "match"} << 66
        << "3 packages: 1 match, 0 changed, 0 details, 1 locked, 1 failed";
}

void TestQvnproofBatch::mixedFolder() {
    QFETCH(QStringList, kinds);
    QFETCH(int, exitCode);
    QFETCH(QString, summary);
    QTemporaryDir dir;
    QStringList packages;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        packages << packageOf(dir, QStringLiteral("%1-%2.qvnproof").arg(i).arg(kinds.at(i)),
                              kinds.at(i));
    // The report's "screen" for each kind: a locked package reports "unlock", and both malformed
    // and missing report "notFound".
    const QMap<QString, QString> screens = {{"match", "match"},        {"details", "details"},
                                            {"changed", "changed"},    {"locked", "unlock"},
                                            {"malformed", "notFound"}, {"missing", "notFound"}};

    // Runs the same packages twice, once with --json and once as text, and both runs must give the
    // same status and summary.
    const CliRun json = runQvnproof(verifyArguments({QStringLiteral("--json")}, packages),
                                    password.toUtf8() + '\n');
    QCOMPARE(json.exitCode, exitCode);
    QVERIFY2(json.err.endsWith("qvnproof: " + summary.toUtf8() + '\n'), json.err.constData());
    // The summary line is printed exactly once, as the last line of standard error.
    QCOMPARE(json.err.count("packages:"), 1);
    const QList<QJsonObject> reports = jsonLines(json.out);
    QCOMPARE(reports.size(), kinds.size());
    QStringList expectedScreens, names;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        expectedScreens << screens.value(kinds.at(i));
        // JSON reports name each package by its file name, while each text block starts with the
        // path as given on the command line.
        names << QFileInfo(packages.at(i)).fileName();
    }
    QCOMPARE(screensOf(reports), expectedScreens);
    QCOMPARE(namesOf(reports), names);

    const CliRun text = runQvnproof(verifyArguments({}, packages), password.toUtf8() + '\n');
    QCOMPARE(text.exitCode, exitCode);
    QVERIFY(text.err.endsWith("qvnproof: " + summary.toUtf8() + '\n'));
    // Text reports are separated by one blank line, so splitting on "\n\n" must give exactly one
    // block per package.
    const QStringList textBlocks = QString::fromUtf8(text.out).split(QStringLiteral("\n\n"));
    QCOMPARE(textBlocks.size(), kinds.size());
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        QVERIFY2(textBlocks.at(i).startsWith(QStringLiteral("Package: ") + packages.at(i) + '\n'),
                 qPrintable(textBlocks.at(i)));
        QVERIFY(textBlocks.at(i).contains(QStringLiteral("\nVerdict: ")));
    }
}

// Each line of standard input is tried in turn on the packages still locked.
void TestQvnproofBatch::onePasswordPerLine() {
    // Four packages, each sealed with its own word. Standard input gives gamma, alpha and beta, so
    // delta's package stays locked. The result is status 2 and reports still in package order, not
    // in the order the passwords came.
    QTemporaryDir dir;
    QStringList packages;
    for (const char *word : {"alpha", "beta", "gamma", "delta"}) {
        V1SealOptions options;
        options.password = QString::fromLatin1(word);
        packages << packageOf(dir, QStringLiteral("%1.qvnproof").arg(QLatin1String(word)),
                              QStringLiteral("match"), options);
    }
    const CliRun run =
        runQvnproof(verifyArguments({QStringLiteral("--json")}, packages), "gamma\nalpha\nbeta\n");
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(screensOf(jsonLines(run.out)), (QStringList{"match", "match", "match", "unlock"}));
    QVERIFY(run.err.endsWith(
        "qvnproof: 4 packages: 3 match, 0 changed, 0 details, 1 locked, 0 failed\n"));
    // Neither output may echo a password that was read.
    QVERIFY(!run.out.contains("gamma\n") && !run.err.contains("alpha"));
}

// A slow package first: the quick ones after it finish earlier, and wait.
void TestQvnproofBatch::reportsInTheOrderGiven() {
    // The first package takes 2,000,000 key-derivation iterations. With --jobs 3 the five quick
    // ones finish before it, yet their reports must still follow it in the given order.
    QTemporaryDir dir;
    V1SealOptions slow;
    slow.iterations = 2000000;
    QStringList packages{packageOf(dir, QStringLiteral("slow.qvnproof"), "match", slow)};
    for (int i = 0; i < 5; ++i)
        packages << packageOf(dir, QStringLiteral("quick-%1.qvnproof").arg(i), "match");
    const CliRun run = runQvnproof(
        verifyArguments({QStringLiteral("--json"), QStringLiteral("--jobs"), QStringLiteral("3")},
                        packages),
        password.toUtf8() + '\n');
    QCOMPARE(run.exitCode, 0);
    QStringList names;
    for (const QString &package : packages)
        names << QFileInfo(package).fileName();
    QCOMPARE(namesOf(jsonLines(run.out)), names);
}

// Three packages whose unlock would run for 2,000,000,000 iterations. With --jobs=2, SIGINT
// arrives while a and b derive keys and c has not started. The run must end with 130, that is 128
// plus SIGINT's 2, with no report, no summary and nothing left in its TMPDIR.
void TestQvnproofBatch::interruptStopsEveryCheck() {
    QTemporaryDir dir;
    QTemporaryDir temp;
    // So many key-derivation iterations that each unlock runs until it is cancelled.
    QJsonObject meta = sampleMeta();
    QJsonObject kdf = meta.value(QStringLiteral("kdf")).toObject();
    kdf.insert(QStringLiteral("iterations"), 2000000000);
    meta.insert(QStringLiteral("kdf"), kdf);
    const QByteArray slow = containerBytes(1, meta, QByteArray(64, 'x'));
    const QStringList packages{writeFile(dir, QStringLiteral("a.qvnproof"), slow),
                               writeFile(dir, QStringLiteral("b.qvnproof"), slow),
                               writeFile(dir, QStringLiteral("c.qvnproof"), slow)};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    QProcess process;
    configureQvnproof(process, environment);
    process.setArguments(
        verifyArguments({QStringLiteral("--json"), QStringLiteral("--jobs=2")}, packages));
    process.start();
    QVERIFY(process.waitForStarted());
    process.write("any password\n");
    process.closeWriteChannel();
    // Both checks that run at once warn just before their key derivation starts.
    process.setReadChannel(QProcess::StandardError);
    // peek leaves standard error in the buffer, so finishRun still reads it in full for the checks
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(process.peek(4096).count("unusually slow") == 2, 20000);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const CliRun run = finishRun(process, 20000);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 130);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(!run.err.contains("c.qvnproof"), run.err.constData()); // never started
    QVERIFY(!run.err.contains("packages:"));
    QVERIFY(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

QTEST_GUILESS_MAIN(TestQvnproofBatch)
#include "tst_qvnproof_batch.moc"
