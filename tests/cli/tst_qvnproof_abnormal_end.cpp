// How qvnproof ends when it cannot end as planned: killed, interrupted while a
// read blocks for good, over the file size limit, with its output closed, or
// dumping core. Nothing of the plaintext may stay behind, and every failure is
// said by its kind.
#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace qvn::test;

namespace {

const QByteArray password = "correct horse battery staple\n";

QString sealedPackage(const QTemporaryDir &dir, qsizetype mediaLength) {
    const QByteArray media(mediaLength, 'm');
    V1SealOptions options;
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    return writeFile(dir, QStringLiteral("sealed.qvnproof"), sealV1(media, options).bytes);
}

bool isEmptyFolder(const QString &path) {
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                              QDir::System);
}

QString entriesOf(const QString &path) {
    return QDir(path)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        .join(u", ");
}

// qvnproof with reads of `blockedFile` from `offset` on blocking for good
// (tests/preload/blocking_reads.cpp); `marker` appears once one blocks.
QProcessEnvironment blockingReads(const QString &blockedFile, qint64 offset, const QString &marker,
                                  const QString &tempDir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QVN_BLOCKING_READS));
    environment.insert(QStringLiteral("QVN_BLOCK_READS_OF"),
                       QFileInfo(blockedFile).canonicalFilePath());
    environment.insert(QStringLiteral("QVN_BLOCK_READS_AFTER"), QString::number(offset));
    environment.insert(QStringLiteral("QVN_BLOCK_READS_MARKER"), marker);
    environment.insert(QStringLiteral("TMPDIR"), tempDir);
    // A sanitizer build wants its runtime first; the preloaded reads come first here.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    return environment;
}

struct Ending {
    int signalNumber = 0;
    int exitCode = -1;
    bool crashed = false;
    qint64 millisecondsAfterSignal = -1;
};

// Sends the signal to a started process and waits for its end.
Ending endWith(QProcess &process, int signalNumber) {
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), signalNumber);
    Ending ending;
    ending.signalNumber = signalNumber;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return ending;
    }
    ending.millisecondsAfterSignal = clock.elapsed();
    ending.crashed = process.exitStatus() != QProcess::NormalExit;
    ending.exitCode = process.exitCode();
    return ending;
}

void addSignals(bool withKill) {
    QTest::addColumn<int>("signalNumber");
    if (withKill)
        QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// An interrupt ends the run with 128 + the signal's number at once (the
// time is generous for a loaded machine: without it the run never ends); a
// kill ends it as a crash.
void checkEnding(const Ending &ending) {
    QVERIFY2(ending.millisecondsAfterSignal >= 0, "the run did not end after the signal");
    qInfo("ended %lld ms after the signal", ending.millisecondsAfterSignal);
    if (ending.signalNumber == SIGKILL) {
        QVERIFY(ending.crashed);
        return;
    }
    QVERIFY(!ending.crashed);
    QCOMPARE(ending.exitCode, 128 + ending.signalNumber);
    QVERIFY(ending.millisecondsAfterSignal < 10000);
}

} // namespace

class TestQvnproofAbnormalEnd : public QObject {
    Q_OBJECT

private slots:
    void anEndWhileTheMediaIsWrittenLeavesNothing_data() { addSignals(true); }
    void anEndWhileTheMediaIsWrittenLeavesNothing();
    void anInterruptDoesNotWaitForABlockedRead_data() { addSignals(false); }
    void anInterruptDoesNotWaitForABlockedRead();
    void aSaveOverTheFileSizeLimitSaysSo();
    void aClosedOutputIsReported();
    void noCoreIsDumped();
};

// Killed or interrupted half-way through writing the media it saves: the
// media was written without a name, so nothing is left beside the destination.
void TestQvnproofAbnormalEnd::anEndWhileTheMediaIsWrittenLeavesNothing() {
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    QTemporaryDir saves;
    QTemporaryDir temp;
    const QString package = sealedPackage(dir, 24 << 20);
    const QString marker = dir.filePath(QStringLiteral("blocked"));
    QProcess process;
    // Blocks half-way through the body: megabytes of plaintext are written by then.
    configureQvnproof(process, blockingReads(package, 12 << 20, marker, temp.path()));
    process.setArguments({QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                          QStringLiteral("--save"), saves.filePath(QStringLiteral("copy.bin")),
                          package});
    process.start();
    QVERIFY(process.waitForStarted());
    process.write(password);
    process.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);

    checkEnding(endWith(process, signalNumber));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(isEmptyFolder(saves.path()), qPrintable(entriesOf(saves.path())));
    QVERIFY2(isEmptyFolder(temp.path()), qPrintable(entriesOf(temp.path())));
}

// A comparison whose file never answers (a stalled network mount, /proc/kmsg)
// still ends on Ctrl+C or SIGTERM.
void TestQvnproofAbnormalEnd::anInterruptDoesNotWaitForABlockedRead() {
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    QTemporaryDir temp;
    const QString package = sealedPackage(dir, 4096);
    const QString file = writeFile(dir, QStringLiteral("stalled.bin"), QByteArray(4096, 'm'));
    const QString marker = dir.filePath(QStringLiteral("blocked"));
    QProcess process;
    configureQvnproof(process, blockingReads(file, 0, marker, temp.path()));
    process.setArguments({QStringLiteral("compare"), package, file});
    process.start();
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);

    checkEnding(endWith(process, signalNumber));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

// Past the file size limit (ulimit -f) the save fails as a save does, with
// the cannot-create status and a line that says why, instead of SIGXFSZ; no
// part of the media stays behind.
void TestQvnproofAbnormalEnd::aSaveOverTheFileSizeLimitSaysSo() {
    QTemporaryDir dir;
    QTemporaryDir saves;
    const QString package = sealedPackage(dir, 1 << 20);
    const QString destination = saves.filePath(QStringLiteral("copy.bin"));
    QProcess process;
    configureQvnproof(process, QProcessEnvironment::systemEnvironment());
    process.setChildProcessModifier([] {
        ::setsid();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.setArguments({QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                          QStringLiteral("--save"), destination, package});
    process.start();
    QVERIFY(process.waitForStarted());
    process.write(password);
    process.closeWriteChannel();
    const CliRun run = finishRun(process, 120000);
    QVERIFY2(!run.crashed, run.err.constData());
    QCOMPARE(run.exitCode, 73);
    QVERIFY2(run.err.startsWith("qvnproof: cannot save to " + destination.toUtf8()),
             run.err.constData());
    QVERIFY2(run.err.contains("file size limit, ulimit -f"), run.err.constData());
    QVERIFY2(isEmptyFolder(saves.path()), qPrintable(entriesOf(saves.path())));
}

// A report that cannot get out (its reader went away) is a failed run, said
// as such, not a silent success.
void TestQvnproofAbnormalEnd::aClosedOutputIsReported() {
    QTemporaryDir dir;
    const QString package = sealedPackage(dir, 4096);
    int pipe[2] = {-1, -1};
    QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]); // nobody reads
    const int output = pipe[1];
    QProcess process;
    configureQvnproof(process, QProcessEnvironment::systemEnvironment());
    process.setChildProcessModifier([output] {
        ::setsid();
        ::dup2(output, STDOUT_FILENO);
    });
    process.setArguments({QStringLiteral("verify"), QStringLiteral("--password-stdin"), package});
    process.start();
    const bool started = process.waitForStarted();
    ::close(output);
    QVERIFY(started);
    process.write(password);
    process.closeWriteChannel();
    const CliRun run = finishRun(process, 120000);
    QVERIFY2(!run.crashed, run.err.constData());
    QCOMPARE(run.exitCode, 74);
    QCOMPARE(run.err, QByteArray("qvnproof: cannot write the report: standard output is a closed "
                                 "pipe (nothing reads it any more)\n"));
}

// A core taken while a password is held would hold the password: none is made.
void TestQvnproofAbnormalEnd::noCoreIsDumped() {
    const auto allowCores = [] {
        ::setsid();
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_CORE, &limit);
    };
    // Where this system writes no core file into the working folder (another
    // core pattern, a limit of 0), there is nothing to see.
    QTemporaryDir control;
    QProcess sleeper;
    sleeper.setWorkingDirectory(control.path());
    sleeper.setChildProcessModifier(allowCores);
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(sleeper.waitForStarted());
    ::kill(pid_t(sleeper.processId()), SIGABRT);
    QVERIFY(sleeper.waitForFinished());
    if (isEmptyFolder(control.path()))
        QSKIP("this system writes no core files into the working folder");

    QTemporaryDir dir;
    QTemporaryDir work;
    QTemporaryDir temp;
    const QString package = sealedPackage(dir, 4096);
    const QString marker = dir.filePath(QStringLiteral("blocked"));
    QProcess process;
    configureQvnproof(process, blockingReads(package, 0, marker, temp.path()));
    process.setChildProcessModifier(allowCores);
    process.setWorkingDirectory(work.path());
    process.setArguments({QStringLiteral("verify"), QStringLiteral("--password-stdin"), package});
    process.start();
    QVERIFY(process.waitForStarted());
    process.write(password);
    process.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);
    const Ending ending = endWith(process, SIGABRT);
    QVERIFY(ending.crashed);
    QVERIFY2(isEmptyFolder(work.path()), qPrintable(entriesOf(work.path())));
}

QTEST_GUILESS_MAIN(TestQvnproofAbnormalEnd)
#include "tst_qvnproof_abnormal_end.moc"
