/*
 * Runs the built qvnproof with malformed, help, version and unusable-path arguments, and checks
 * its exit status, what reaches standard output and standard error, and that no password text
 * comes back. Each test starts its own process through runQvnproof, whose child has no controlling
 * terminal, so verify can only take a password from standard input when --password-stdin is given.
 * The data-driven slots pair a _data function that adds named rows with a test that fetches the
 * row's columns by name. The statuses checked are 0 for help and version, 64 for usage errors, 66
 * for an unreadable package and 73 for a save that cannot be made.
 */
#include "cli/cli_process.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "verifier/base/program_version.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qvn::test;

namespace {

// Joins goldenDir() and the name with a slash; whether the file exists is not checked here.
QString goldenPackage(const QString &name) {
    return goldenDir() + QLatin1Char('/') + name;
}

// A valid package, so that in each error case the fault under test is the only one;
// unwritableSaveDestination also compares its bytes after the run.
QString matchPackage() {
    return goldenPackage(QStringLiteral("v1-image-match.qvnproof"));
}

} // namespace

class TestQvnproofArguments : public QObject {
    Q_OBJECT

private slots:
    void usageErrors_data();
    void usageErrors();
    void help_data();
    void help();
    void version();
    void unreadablePackage_data();
    void unreadablePackage();
    void unwritableSaveDestination_data();
    void unwritableSaveDestination();
    void noTerminalWithoutPasswordStdin();
};

// Each row's message is the text between "qvnproof: " and ". Try 'qvnproof" on standard error.
// Several rows carry "hunter2" as an option value or an extra operand, and the expected messages
// give a count such as "2 arguments were given" instead, so usageErrors can check the text is
// never echoed.
void TestQvnproofArguments::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString package = matchPackage();
    QTest::newRow("no command") << QStringList{} << "a command is needed";
    QTest::newRow("unknown command") << QStringList{"check", package} << "unknown command 'check'";
    QTest::newRow("unknown program option")
        << QStringList{"--frobnicate"} << "unknown option --frobnicate";
    QTest::newRow("unknown verify option")
        << QStringList{"verify", "--quiet", package} << "unknown option --quiet for verify";
    QTest::newRow("password option") << QStringList{"verify", "--password=hunter2", package}
                                     << "unknown option --password for verify";
    QTest::newRow("missing package")
        << QStringList{"verify", "--json"} << "verify needs a package file";
    QTest::newRow("missing inspect package")
        << QStringList{"inspect"} << "inspect needs a package file";
    QTest::newRow("two packages for inspect")
        << QStringList{"inspect", package, "hunter2"}
        << "inspect takes one package file; 2 arguments were given";
    QTest::newRow("save with two packages")
        << QStringList{"verify", "--save", "copy.jpg", package, "hunter2"}
        << "--save takes one package file; 2 were given";
    // The accepted range is 1 to 64: a zero, a non-number, 65 and a missing value all give the
    // same message.
    QTest::newRow("jobs zero") << QStringList{"verify", "--jobs", "0", package}
                               << "--jobs needs a whole number from 1 to 64";
    QTest::newRow("jobs not a number") << QStringList{"verify", "--jobs=hunter2", package}
                                       << "--jobs needs a whole number from 1 to 64";
    QTest::newRow("jobs too many") << QStringList{"verify", "--jobs=65", package}
                                   << "--jobs needs a whole number from 1 to 64";
    QTest::newRow("jobs without a value")
        << QStringList{"verify", package, "--jobs"} << "--jobs needs a whole number from 1 to 64";
    QTest::newRow("jobs twice") << QStringList{"verify", "--jobs=1", "--jobs=2", package}
                                << "--jobs is given more than once";
    QTest::newRow("jobs for inspect")
        << QStringList{"inspect", "--jobs=2", package} << "unknown option --jobs for inspect";
    QTest::newRow("empty package") << QStringList{"inspect", ""} << "the package path is empty";
    QTest::newRow("save without path")
        << QStringList{"verify", package, "--save"} << "--save needs a destination path";
    QTest::newRow("save with empty path")
        << QStringList{"verify", "--save=", package} << "--save needs a destination path";
    QTest::newRow("save twice") << QStringList{"verify", "--save", "a", "--save=b", package}
                                << "--save is given more than once";
    QTest::newRow("save for inspect")
        << QStringList{"inspect", "--save", "a", package} << "unknown option --save for inspect";
    QTest::newRow("password-stdin for inspect")
        << QStringList{"inspect", "--password-stdin", package}
        << "unknown option --password-stdin for inspect";
    QTest::newRow("json with a value")
        << QStringList{"verify", "--json=yes", package} << "option --json takes no value";
    QTest::newRow("version with arguments")
        << QStringList{"--version", "x"} << "--version takes no arguments";
    QTest::newRow("compare without a file")
        << QStringList{"compare", package} << "compare needs a package file and a file";
    QTest::newRow("compare with three operands")
        << QStringList{"compare", package, "a", "hunter2"}
        << "compare takes a package file and a file; 3 arguments were given";
    QTest::newRow("compare with an empty file path")
        << QStringList{"compare", package, ""} << "the file path is empty";
    QTest::newRow("password-stdin for compare")
        << QStringList{"compare", "--password-stdin", package, "a"}
        << "unknown option --password-stdin for compare";
    QTest::newRow("save for compare") << QStringList{"compare", "--save", "a", package, "b"}
                                      << "unknown option --save for compare";
    // After "--", "--help" is only an operand, so inspect counts two operands instead of printing
    // its usage.
    QTest::newRow("help after --") << QStringList{"inspect", "--", "--help", package}
                                   << "inspect takes one package file; 2 arguments were given";
}

// "hunter2" is also fed on standard input, so the check at the end covers the option values, the
// operands and the input alike.
void TestQvnproofArguments::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun run = runQvnproof(arguments, "hunter2\n");
    QCOMPARE(run.exitCode, 64);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1); // one line: the error and where to find help
    QVERIFY2(
        run.err.startsWith(
            (QStringLiteral("qvnproof: ") + message + QStringLiteral(". Try 'qvnproof")).toUtf8()),
        run.err.constData());
    QVERIFY(!run.err.contains("hunter2"));
}

void TestQvnproofArguments::help_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::newRow("program") << QStringList{"--help"} << "Usage: qvnproof COMMAND";
    QTest::newRow("program, short") << QStringList{"-h"} << "Usage: qvnproof COMMAND";
    QTest::newRow("inspect") << QStringList{"inspect", "--help"}
                             << "Usage: qvnproof inspect [--json] PACKAGE";
    QTest::newRow("verify") << QStringList{"verify", "--help"} << "Usage: qvnproof verify [--json]";
    QTest::newRow("compare") << QStringList{"compare", "--help"}
                             << "Usage: qvnproof compare [--json] PACKAGE FILE";
    // Help wins even after an unknown option: "--bogus" would be a usage error with status 64, but
    // the run ends with status 0 and the verify usage.
    QTest::newRow("verify, amid other arguments")
        << QStringList{"verify", "--bogus", "-h"} << "Usage: qvnproof verify [--json]";
}

// Help goes to standard output with status 0 and leaves standard error empty.
void TestQvnproofArguments::help() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    const CliRun run = runQvnproof(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(usage.toUtf8()), run.out.constData());
    QVERIFY(run.err.isEmpty());
}

// The printed line and programVersion() must both equal the build's QVN_PROJECT_VERSION, so the
// command line and the reports cannot drift apart.
void TestQvnproofArguments::version() {
    const CliRun run = runQvnproof({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    // The build's project version, the one the reports carry.
    QCOMPARE(run.out, QByteArray("qvnproof " QVN_PROJECT_VERSION "\n"));
    QCOMPARE(qvn::programVersion(), QStringLiteral(QVN_PROJECT_VERSION));
    QVERIFY(run.err.isEmpty());
}

void TestQvnproofArguments::unreadablePackage_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("verify") << "verify";
    QTest::newRow("inspect") << "inspect";
}

// Three paths that cannot be read as a package: a missing file, a folder and a named pipe; each
// must give status 66.
void TestQvnproofArguments::unreadablePackage() {
    QFETCH(QString, command);
    QTemporaryDir dir;
    // A FIFO could yield other bytes on each open, or block the reader: refused at once.
    const QString fifo = dir.filePath(QStringLiteral("pipe.qvnproof"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList packages = {dir.filePath(QStringLiteral("missing.qvnproof")), dir.path(),
                                  fifo};
    for (const QString &package : packages) {
        QStringList arguments = {command, QStringLiteral("--json")};
        // Without --password-stdin, verify would stop at the terminal check with status 64 before
        // touching the package.
        if (command == QLatin1String("verify"))
            arguments << QStringLiteral("--password-stdin");
        const CliRun run = runQvnproof(arguments << package, "secret\n");
        QCOMPARE(run.exitCode, 66);
        // The JSON report still comes, with the sentence the window shows;
        // verify's report names the package by its file name alone.
        const QJsonObject report = run.json();
        // For "missing.qvnproof", verify's report says "missing.qvnproof", while inspect's report
        // says the full path as given.
        const QString named =
            command == QLatin1String("verify") ? QFileInfo(package).fileName() : package;
        QCOMPARE(report.value(QStringLiteral("package")).toString(), named);
        QVERIFY(report.value(QStringLiteral("error"))
                    .toString()
                    .startsWith(QStringLiteral("Cannot open %1: ").arg(named)));
        // Besides the JSON report on standard output, standard error holds a single "qvnproof: "
        // line.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.startsWith("qvnproof: "));
    }
}

// "/proc/version" is absolute, and QDir::filePath returns an absolute path unchanged, so that row
// points outside the fresh folder.
void TestQvnproofArguments::unwritableSaveDestination_data() {
    QTest::addColumn<QString>(
        "destination"); // relative to a fresh folder holding "file" and "folder/"
    QTest::newRow("missing folder") << "absent/copy.jpg";
    QTest::newRow("under a file") << "file/copy.jpg";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("the package itself") << "package.qvnproof";
    QTest::newRow("a system file") << "/proc/version";
    QTest::newRow("a link to a file") << "link";
    QTest::newRow("a named pipe") << "pipe";
}

// Builds the fresh folder: "file" holding "x", an empty "folder", "link" pointing at "file", the
// named pipe "pipe" and a copy of the valid package. The correct password is given, so the save is
// the only step that can fail, with status 73 and a single error line.
void TestQvnproofArguments::unwritableSaveDestination() {
    QFETCH(QString, destination);
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("file"), "x");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600),
             0);
    const QString package =
        writeFile(dir, QStringLiteral("package.qvnproof"), readFileOrDie(matchPackage()));
    const QString target = QDir(dir.path()).filePath(destination);
    const CliRun run = runQvnproof({QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                                    QStringLiteral("--save"), target, package},
                                   "correct horse battery staple\n");
    QCOMPARE(run.exitCode, 73);
    QCOMPARE(run.err.count('\n'), 1);
    // After the failed save: the package is byte-for-byte unchanged, no "absent" folder was
    // created, nothing was written through the link into "file", and "link" is still a link.
    QCOMPARE(readFileOrDie(package), readFileOrDie(matchPackage()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("absent"))));
    QCOMPARE(readFileOrDie(file), QByteArray("x"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link"))).isSymLink());
}

// The password is on standard input, but without --password-stdin verify wants a terminal, and a
// run started by runQvnproof has none, so it ends with status 64 and a hint.
void TestQvnproofArguments::noTerminalWithoutPasswordStdin() {
    const CliRun run =
        runQvnproof({QStringLiteral("verify"), matchPackage()}, "correct horse battery staple\n");
    QCOMPARE(run.exitCode, 64);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("use --password-stdin"));
}

QTEST_GUILESS_MAIN(TestQvnproofArguments)
#include "tst_qvnproof_arguments.moc"
