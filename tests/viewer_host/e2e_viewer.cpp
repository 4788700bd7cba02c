// The real program on a real X server (run under xvfb-run): a golden package
// given as argument opens on the unlock screen, the password typed with xdotool
// (straight away: the password field has the focus)
// unlocks it to its verdict, and a second launch with another package switches
// the running window to that one.
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "viewer_host/viewer_process.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace qvn::test;

namespace {

QString golden(const QString &name) {
    return QDir::cleanPath(goldenDir() + QLatin1Char('/') + name);
}

QJsonObject goldenCase(const QString &file) {
    const QJsonObject cases = QJsonDocument::fromJson(readFileOrDie(golden("cases.json"))).object();
    for (const QJsonValue &c : cases.value("cases").toArray()) {
        if (c.toObject().value("file").toString() == file)
            return c.toObject();
    }
    return {};
}

} // namespace

class EndToEndViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server: run under xvfb-run");
        if (ViewerProcess::binary().isEmpty())
            QSKIP("the program is not built");
        QVERIFY(m_runtime.isValid());
        m_env = ViewerProcess::environment(m_runtime.path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    void packagesOpenUnlockAndSwitch() {
        const QJsonObject matching = goldenCase("v1-image-match.qvnproof");
        const QJsonObject changed = goldenCase("v1-media-replaced.qvnproof");
        QCOMPARE(matching.value("screen").toString(), QStringLiteral("match"));
        QCOMPARE(changed.value("screen").toString(), QStringLiteral("changed"));

        ViewerProcess viewer(m_env);
        viewer.start({golden("v1-image-match.qvnproof")});
        QVERIFY(viewer.waitForLine("open " + golden("v1-image-match.qvnproof")) >= 0);
        int at = viewer.waitForLine("screen unlock");
        QVERIFY(at >= 0);

        // The program names its window; searching all windows instead races
        // with windows that come and go while the program starts.
        const QString window = viewer.waitForLineStartingWith("window ").value_or(QString());
        QVERIFY2(!window.isEmpty(), "the viewer's window was not named");
        // The package's name, then the program's.
        QCOMPARE(xdotool({"getwindowname", window}),
                 QStringLiteral("v1-image-match.qvnproof — QuorvaneFile Viewer"));
        const QString geometry = xdotool({"getwindowgeometry", window});
        QVERIFY2(geometry.contains("Geometry: 1280x860"), qPrintable(geometry));

        at = viewer.unlock(window, matching.value("password").toString(), 0);
        QVERIFY(viewer.waitForLine("screen match", at) >= 0);

        // A second launch hands its files to this window and ends; the first
        // package among them opens.
        const int before = int(viewer.lines().size());
        ViewerProcess second(m_env);
        second.start({golden("cases.json"), golden("v1-media-replaced.qvnproof")});
        QVERIFY(second.waitForExit());
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(viewer.waitForLine("open " + golden("v1-media-replaced.qvnproof"), before) >= 0);
        at = viewer.waitForLine("screen unlock", before);
        QVERIFY(at >= 0);
        // Still the one window.
        QCOMPARE(viewer.lines().filter(QRegularExpression("^window ")).size(), 1);
        QVERIFY(second.lines().filter(QRegularExpression("^(window|open|screen) ")).isEmpty());
        QTRY_COMPARE(xdotool({"getwindowname", window}),
                     QStringLiteral("v1-media-replaced.qvnproof — QuorvaneFile Viewer"));

        // The field may take the focus before the screen line is written.
        at = viewer.unlock(window, changed.value("password").toString(), before);
        QVERIFY(viewer.waitForLine("screen changed", at) >= 0);
        QCOMPARE(viewer.process().state(), QProcess::Running);
    }

    // A logout or a closed terminal (SIGTERM, SIGHUP) cleans up as closing
    // the window does: no decrypted media stays behind.
    void aSignalRemovesTheDecryptedMedia_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aSignalRemovesTheDecryptedMedia() {
        QFETCH(int, signalNumber);
        const QJsonObject matching = goldenCase("v1-image-match.qvnproof");
        QTemporaryDir temp;
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        QTemporaryDir runtime; // a viewer of its own, not the one of another test
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        ViewerProcess viewer(env);
        viewer.start({golden("v1-image-match.qvnproof")});
        const QString window = viewer.waitForLineStartingWith("window ").value_or(QString());
        QVERIFY(!window.isEmpty());
        QVERIFY(viewer.waitForLine("screen unlock") >= 0);
        const int at = viewer.unlock(window, matching.value("password").toString(), 0);
        QVERIFY(viewer.waitForLine("screen match", at) >= 0);
        // The decrypted media has no name; its private folder is there.
        QCOMPARE(privateFoldersIn(temp.path()).size(), 1);

        ::kill(pid_t(viewer.process().processId()), signalNumber);
        QVERIFY(viewer.waitForExit());
        QCOMPARE(viewer.process().exitCode(), 128 + signalNumber);
        QCOMPARE(decryptedFilesIn(temp.path()), QStringList());
        QCOMPARE(privateFoldersIn(temp.path()), QStringList());
    }

    // Killed after an unlock (SIGKILL, the out-of-memory killer, a crash),
    // the program leaves no decrypted media: it had no name. The next start
    // removes the private folder of the run that is gone.
    void aKilledRunLeavesNoMediaAndTheNextStartRemovesItsFolder() {
        const QJsonObject matching = goldenCase("v1-image-match.qvnproof");
        QTemporaryDir temp;
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        QTemporaryDir runtime;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        {
            ViewerProcess viewer(env);
            viewer.start({golden("v1-image-match.qvnproof")});
            const QString window = viewer.waitForLineStartingWith("window ").value_or(QString());
            QVERIFY(!window.isEmpty());
            QVERIFY(viewer.waitForLine("screen unlock") >= 0);
            const int at = viewer.unlock(window, matching.value("password").toString(), 0);
            QVERIFY(viewer.waitForLine("screen match", at) >= 0);
            ::kill(pid_t(viewer.process().processId()), SIGKILL);
            QVERIFY(viewer.waitForExit());
        }
        QCOMPARE(decryptedFilesIn(temp.path()), QStringList());
        QCOMPARE(privateFoldersIn(temp.path()).size(), 1);

        ViewerProcess next(env);
        next.start({});
        QVERIFY(next.waitForLine("screen welcome") >= 0);
        QCOMPARE(privateFoldersIn(temp.path()), QStringList());
    }

    // A package may ask for a key derivation of days: quitting cancels it
    // instead of waiting for it.
    void quittingDoesNotWaitForAKeyDerivation() {
        QTemporaryDir temp;
        QJsonObject meta = sampleMeta();
        QJsonObject kdf = meta.value(QStringLiteral("kdf")).toObject();
        kdf.insert(QStringLiteral("iterations"), qint64(1'000'000'000'000));
        meta.insert(QStringLiteral("kdf"), kdf);
        const QString package = writeFile(temp, QStringLiteral("slow.qvnproof"),
                                          containerBytes(1, meta, QByteArray(64, 'x')));
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        QTemporaryDir runtime;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        ViewerProcess viewer(env);
        viewer.start({package});
        const QString window = viewer.waitForLineStartingWith("window ").value_or(QString());
        QVERIFY(!window.isEmpty());
        QVERIFY(viewer.waitForLine("screen unlock") >= 0);
        const int at = viewer.unlock(window, QStringLiteral("anything"), 0);
        QVERIFY(viewer.waitForLine("busy true", at) >= 0);

        ::kill(pid_t(viewer.process().processId()), SIGTERM);
        QVERIFY(viewer.waitForExit());
        QCOMPARE(viewer.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(decryptedFilesIn(temp.path()), QStringList());
    }

    // Closing the window ends the program at once, although a worker is
    // blocked for good in a read of the package (a stalled network mount).
    void closingDoesNotWaitForABlockedRead() {
        QTemporaryDir temp;
        const QString package = writeFile(temp, QStringLiteral("stalled.qvnproof"),
                                          readFileOrDie(golden("v1-image-match.qvnproof")));
        const QString marker = temp.filePath(QStringLiteral("blocked"));
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        QTemporaryDir runtime;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        ViewerProcess::blockReadsOf(env, package, marker);
        ViewerProcess viewer(env);
        viewer.start({package});
        const QString window = viewer.waitForLineStartingWith("window ").value_or(QString());
        QVERIFY(!window.isEmpty());
        QVERIFY(viewer.waitFor([&] { return QFile::exists(marker); }));

        // Ctrl+Q closes the window; without a window manager the focus may
        // need more than one try.
        const auto ended = [&] { return viewer.process().state() == QProcess::NotRunning; };
        for (int attempt = 0; attempt < 12 && !ended(); ++attempt) {
            xdotool({"windowfocus", "--sync", window});
            xdotool({"key", "ctrl+q"});
            viewer.waitFor(ended, 5000);
        }
        QVERIFY(viewer.waitForExit());
        QCOMPARE(viewer.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer.process().exitCode(), 0);
        QCOMPARE(privateFoldersIn(temp.path()), QStringList());
    }

    // Moved and resized, closed and started again, the window opens as it
    // was left, as desktop programs do.
    void theWindowOpensWhereItWasLeft() {
        QProcessEnvironment env = m_env;
        QTemporaryDir config;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        {
            ViewerProcess viewer(env);
            viewer.start({});
            const QString window = viewer.waitForLineStartingWith("window ").value_or(QString());
            QVERIFY(!window.isEmpty());
            QVERIFY(viewer.waitForLine("screen welcome") >= 0);
            xdotool({"windowsize", "--sync", window, "900", "700"});
            xdotool({"windowmove", "--sync", window, "150", "120"});
            QVERIFY(quitWithKeys(viewer, window));
        }
        ViewerProcess next(env);
        next.start({});
        const QString window = next.waitForLineStartingWith("window ").value_or(QString());
        QVERIFY(!window.isEmpty());
        const QString geometry = xdotool({"getwindowgeometry", window});
        QVERIFY2(geometry.contains("Position: 150,120"), qPrintable(geometry));
        QVERIFY2(geometry.contains("Geometry: 900x700"), qPrintable(geometry));
        QVERIFY(quitWithKeys(next, window));
    }

private:
    // Ctrl+Q closes the window; without a window manager the focus may need
    // more than one try.
    bool quitWithKeys(ViewerProcess &viewer, const QString &window) {
        const auto ended = [&] { return viewer.process().state() == QProcess::NotRunning; };
        for (int attempt = 0; attempt < 12 && !ended(); ++attempt) {
            xdotool({"windowfocus", "--sync", window});
            xdotool({"key", "ctrl+q"});
            viewer.waitFor(ended, 5000);
        }
        return viewer.waitForExit();
    }

    static QStringList privateFoldersIn(const QString &dir) {
        return QDir(dir).entryList({QStringLiteral("quorvane_viewer_*")},
                                   QDir::Dirs | QDir::NoDotAndDotDot);
    }

    static QStringList decryptedFilesIn(const QString &dir) {
        QStringList found;
        QDirIterator it(dir, {QStringLiteral("verified-*"), QStringLiteral(".verified-*")},
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    QTemporaryDir m_runtime;
    QProcessEnvironment m_env;
};

QTEST_GUILESS_MAIN(EndToEndViewer)
#include "e2e_viewer.moc"
