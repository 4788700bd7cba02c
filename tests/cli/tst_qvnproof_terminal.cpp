/*
 * Runs qvnproof verify on a pseudo-terminal through PtyProcess and types at its password prompt,
 * the way a person at a shell would. Each test starts the process, waits until the prompt text
 * appears in the output, writes its keystrokes, then waits for the exit status. The tests check
 * that typed bytes never show up in the output and that echoOn() is true once the program has
 * exited. They also fix the exit statuses: 0 for a match, 2 for a wrong password, 130 for an
 * interrupt and 3 for an unreadable package.
 */
#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_paths.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qvn::test;

namespace {

// The exact prompt text. Tests wait for it before typing and count how many times it appears.
const QByteArray prompt = "Password or unlock key: ";
const QByteArray password = "correct horse battery staple";

QString matchPackage() {
    return goldenDir() + QStringLiteral("/v1-image-match.qvnproof");
}

} // namespace

// The password asked for on the terminal: qvnproof runs on a pseudo-terminal
// with echo on, as a shell leaves it.
class TestQvnproofTerminal : public QObject {
    Q_OBJECT

private slots:
    void passwordIsReadWithoutEcho();
    void wrongPasswordOnTheTerminal();
    void ctrlCAtThePromptRestoresTheTerminal();
    void malformedPackageAsksForNothing();
    void severalPackagesAskOnce();
};

void TestQvnproofTerminal::passwordIsReadWithoutEcho() {
    PtyProcess process;
    QVERIFY(process.start({QStringLiteral("verify"), QStringLiteral("--json"), matchPackage()}));
    // On failure, the output gathered so far is shown.
    QVERIFY2(process.waitFor(prompt), process.output().constData());
    process.write(password + '\n');
    QCOMPARE(process.wait(), 0);
    // With echo left on, the typed password would have come back in the output.
    QVERIFY(!process.output().contains(password));
    QVERIFY(!process.output().contains("correct horse"));
    QVERIFY(process.output().contains(R"("screen":"match")"));
    QVERIFY(process.echoOn());
}

void TestQvnproofTerminal::wrongPasswordOnTheTerminal() {
    PtyProcess process;
    QVERIFY(process.start({QStringLiteral("verify"), matchPackage()}));
    QVERIFY(process.waitFor(prompt));
    // The line ends in CR LF. The password is wrong, so the verdict is "unlock" with exit status
    // 2.
    process.write("tr0ub4dor&3\r\n");
    QCOMPARE(process.wait(), 2);
    QVERIFY(!process.output().contains("tr0ub4dor"));
    QVERIFY(process.output().contains("Verdict: unlock."));
    QVERIFY(process.echoOn());
}

void TestQvnproofTerminal::ctrlCAtThePromptRestoresTheTerminal() {
    PtyProcess process;
    QVERIFY(process.start({QStringLiteral("verify"), matchPackage()}));
    QVERIFY(process.waitFor(prompt));
    process.write("half a pass");
    // Sent after a partial password, so the program is interrupted at the prompt before any unlock
    // starts.
    process.write("\x03"); // the terminal's interrupt character
    // 130 is the shell's status for a process ended by SIGINT (128 + 2).
    QCOMPARE(process.wait(), 130);
    QVERIFY(!process.output().contains("half a pass"));
    QVERIFY(!process.output().contains("Verdict"));
    QVERIFY(process.echoOn());
}

void TestQvnproofTerminal::malformedPackageAsksForNothing() {
    QTemporaryDir dir;
    // An empty file has no readable header, so verify stops at "not found" (status 3) before it
    // would ask for a password.
    const QString package = writeFile(dir, QStringLiteral("empty.qvnproof"), QByteArray());
    PtyProcess process;
    QVERIFY(process.start({QStringLiteral("verify"), package}));
    QCOMPARE(process.wait(), 3);
    QVERIFY(!process.output().contains(prompt));
    QVERIFY(process.output().contains("Verdict: not found."));
}

void TestQvnproofTerminal::severalPackagesAskOnce() {
    PtyProcess process;
    // Two packages on one command line.
    QVERIFY(process.start({QStringLiteral("verify"), matchPackage(),
                           goldenDir() + QStringLiteral("/v2-clip-match.qvnproof")}));
    QVERIFY(process.waitFor(prompt));
    process.write(password + '\n');
    QCOMPARE(process.wait(), 0);
    // One password serves both packages: the prompt appears once and both verdicts are matches.
    QCOMPARE(process.output().count(prompt), 1);
    QCOMPARE(process.output().count("Verdict: match."), 2);
    QVERIFY(process.output().contains("2 packages: 2 match"));
    QVERIFY(process.echoOn());
}

QTEST_GUILESS_MAIN(TestQvnproofTerminal)
#include "tst_qvnproof_terminal.moc"
