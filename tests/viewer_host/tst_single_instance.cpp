/*
 * Tests SingleInstance, which picks a private socket directory, makes the first launch the primary
 * listening on a local socket, and turns later launches into forwarders whose paths reach the
 * primary through pathsReceived. The helpers set an environment variable for a scope, read a
 * file's permission bits, plant a socket file with no listener, and run a second launch on another
 * thread while this thread keeps handling events. That thread is needed because start blocks until
 * the primary answers. The last test runs the built program three times to check forwarding, and
 * takeover after a crash, from end to end.
 */
#include "forwarded_paths.h"
#include "single_instance.h"

#include "support/test_paths.h"
#include "viewer_host/viewer_process.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qvn::host;
using namespace qvn::test;
using Role = SingleInstance::Role;

namespace {

// Sets an environment variable for the scope.
struct EnvScope {
    // Records whether the variable was set, and its old value, before overwriting it, so the
    // destructor can restore an unset variable as unset rather than as empty.
    EnvScope(const char *name, const QByteArray &value)
        : name(name), old(qgetenv(name)), had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvScope() {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    const char *name;
    QByteArray old;
    bool had;
};

mode_t modeOf(const QString &path) {
    // lstat reports a link itself rather than its target. The 07777 mask drops the file-type bits
    // and keeps the permission, setuid, setgid and sticky bits.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// A socket file with nobody listening, as a crashed run leaves it.
void leaveStaleSocket(const QString &path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // No terminating zero is copied, but the zero-initialised address supplies one as long as the
    // path is shorter than sun_path.
    std::memcpy(address.sun_path, name.constData(), name.size());
    // bind creates the socket file. Closing without listen or unlink leaves the file on disk with
    // nobody accepting, so a connect to it is refused.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path));
}

// Runs `start` of a second instance on another thread (it blocks while the
// first one, on this thread, answers).
Role startElsewhere(const QString &directory, const QStringList &paths,
                    int receiveTimeoutMs = 5000) {
    auto role = std::async(std::launch::async, [=] {
        SingleInstance second(directory);
        second.setReceiveTimeout(receiveTimeoutMs);
        return second.start(paths);
    });
    // Polling with a zero wait and qWait, rather than blocking in get, keeps events flowing on
    // this thread, where the primary lives, while the other thread's start waits for its answer.
    while (role.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return role.get();
}

QString golden(const char *name) {
    return QDir::cleanPath(goldenDir() + QLatin1Char('/') + QLatin1String(name));
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void runtimeDirectoryIsUsedWhenPrivate() {
        QTemporaryDir runtime; // made 0700
        EnvScope xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QCOMPARE(SingleInstance::socketDirectory(), runtime.path());
    }

    void otherwiseAPrivateFolderUnderTheTemporaryDirectory_data() {
        QTest::addColumn<QString>("runtime"); // "open", "link", "relative" or "unset"
        QTest::newRow("runtime dir readable by others") << "open";
        QTest::newRow("runtime dir is a link") << "link";
        QTest::newRow("runtime dir relative") << "relative";
        QTest::newRow("no runtime dir") << "unset";
    }
    void otherwiseAPrivateFolderUnderTheTemporaryDirectory() {
        QFETCH(QString, runtime);
        QTemporaryDir base;
        const QString target = base.filePath("runtime");
        QVERIFY(QDir().mkdir(target));
        QByteArray value = QFile::encodeName(target);
        // Each row makes XDG_RUNTIME_DIR unusable in a different way: readable and searchable by
        // others (0705), a link to a private folder, a relative name, or an empty value for the
        // unset row.
        if (runtime == "open") {
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
        } else if (runtime == "link") {
            // The target is made private so that only the link, not the mode, disqualifies it.
            QVERIFY(::chmod(value.constData(), 0700) == 0);
            QVERIFY(QFile::link(target, base.filePath("link")));
            value = QFile::encodeName(base.filePath("link"));
        } else if (runtime == "relative") {
            value = "runtime";
        }
        EnvScope xdg("XDG_RUNTIME_DIR", runtime == "unset" ? QByteArray() : value);
        QTemporaryDir temp;
        EnvScope tmp("TMPDIR", QFile::encodeName(temp.path()));

        // The fallback is a per-user folder directly under TMPDIR whose name ends in the effective
        // user id.
        const QString expected =
            temp.path() + QStringLiteral("/quorvane-viewer-%1").arg(::geteuid());
        QCOMPARE(SingleInstance::socketDirectory(), expected);
        // The folder must come out with mode 0700 exactly.
        QCOMPARE(modeOf(expected), mode_t(0700));
        QCOMPARE(SingleInstance::socketDirectory(), expected); // found again, not remade
    }

    void anUnsafeTemporaryFolderIsRefused_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("open to others") << "open";
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("a file") << "file";
    }
    void anUnsafeTemporaryFolderIsRefused() {
        QFETCH(QString, planted);
        QTemporaryDir temp;
        EnvScope xdg("XDG_RUNTIME_DIR", QByteArray());
        EnvScope tmp("TMPDIR", QFile::encodeName(temp.path()));
        const QString path = temp.path() + QStringLiteral("/quorvane-viewer-%1").arg(::geteuid());
        // Each row plants something at the fallback path before the lookup: a folder chmodded to
        // 0755 after mkdir (the umask may have narrowed the 0777), a link to a private folder, or
        // a plain file.
        if (planted == "open") {
            QVERIFY(::mkdir(QFile::encodeName(path).constData(), 0777) == 0);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
        } else if (planted == "link") {
            QVERIFY(::mkdir(QFile::encodeName(temp.filePath("elsewhere")).constData(), 0700) == 0);
            QVERIFY(QFile::link(temp.filePath("elsewhere"), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Each of these makes socketDirectory return empty instead of reusing the path, and a
        // SingleInstance given that empty directory starts as alone.
        QCOMPARE(SingleInstance::socketDirectory(), QString());
        QCOMPARE(SingleInstance(QString()).start({}), Role::alone);
    }

    void aLaterStartForwardsItsPathsToTheFirst() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QCOMPARE(first.start({}), Role::primary);
        // Masking with 077 checks that group and others have no permission bits on the socket
        // file.
        QCOMPARE(modeOf(first.socketPath()) & 077, mode_t(0));
        QSignalSpy received(&first, &SingleInstance::pathsReceived);

        // The list mixes an upper-case extension and a text file, so the comparison shows that
        // every path is forwarded unchanged and in order.
        const QStringList paths = {"/d/one.qvnproof", "/d/two.QVNPROOF", "/d/notes.txt"};
        QCOMPARE(startElsewhere(dir.path(), paths), Role::forwarded);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), paths); // the open rules apply later

        QCOMPARE(startElsewhere(dir.path(), {}), Role::forwarded); // a bare launch, too
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received[1][0].toStringList(), QStringList());
    }

    // The running program may be busy on its main thread (loading its window,
    // laying out a long text) when a later launch arrives: the launch still gets
    // its answer, and the paths arrive once the main thread is free again.
    void aBusyMainThreadStillAnswers() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QCOMPARE(first.start({}), Role::primary);
        QSignalSpy received(&first, &SingleInstance::pathsReceived);

        auto second = std::async(std::launch::async, [&] {
            SingleInstance later(dir.path());
            return later.start({"/d/a.qvnproof"});
        });
        // This thread runs no events until the later launch has its answer.
        QCOMPARE(second.get(), Role::forwarded);
        // Zero right after get shows the answer came without this thread handling any events; the
        // paths are delivered only once QTRY lets events run.
        QCOMPARE(received.size(), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), QStringList{"/d/a.qvnproof"});
    }

    void aStaleSocketIsReplaced() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        // The stale file sits exactly where the primary will listen, so start has to replace it in
        // order to become primary.
        leaveStaleSocket(first.socketPath());
        QCOMPARE(first.start({}), Role::primary);
        QSignalSpy received(&first, &SingleInstance::pathsReceived);
        QCOMPARE(startElsewhere(dir.path(), {"/d/a.qvnproof"}), Role::forwarded);
        QTRY_COMPARE(received.size(), 1);
    }

    void malformedMessagesAreDroppedAndTheServerGoesOn_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("hello there\n");
        QTest::newRow("too many paths") << QByteArray("QVNF\xFF\xFF\xFF\xFF", 8);
        QTest::newRow("relative path") << QByteArray("QVNF\0\0\0\x01\0\0\0\x01x", 13);
    }
    void malformedMessagesAreDroppedAndTheServerGoesOn() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QCOMPARE(first.start({}), Role::primary);
        QSignalSpy received(&first, &SingleInstance::pathsReceived);

        // A raw QLocalSocket bypasses SingleInstance and writes bytes that no forwarding launch
        // would send.
        QLocalSocket intruder;
        intruder.connectToServer(first.socketPath());
        QVERIFY(intruder.waitForConnected(1000));
        intruder.write(bytes);
        // The server ends the connection without writing anything back or emitting pathsReceived;
        // the forwarded launch afterwards shows it still accepts connections.
        QTRY_COMPARE(intruder.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(intruder.readAll(), QByteArray()); // no acknowledgement
        QCOMPARE(received.size(), 0);

        QCOMPARE(startElsewhere(dir.path(), {"/d/a.qvnproof"}), Role::forwarded);
        QTRY_COMPARE(received.size(), 1);
    }

    void aSilentConnectionIsClosedInTime() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        // A 200 ms receive timeout lets a connection that sends four bytes and then nothing be
        // dropped well within the 3000 ms wait.
        first.setReceiveTimeout(200);
        QCOMPARE(first.start({}), Role::primary);
        QLocalSocket idle;
        idle.connectToServer(first.socketPath());
        QVERIFY(idle.waitForConnected(1000));
        idle.write("QVNF");
        QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QLocalSocket::UnconnectedState, 3000);
    }

    void aListenerThatNeverAnswersLeavesThisLaunchAlone() {
        QTemporaryDir dir;
        QLocalServer mute; // accepts, reads nothing, answers nothing
        // A plain QLocalServer claims the socket path first. The second launch, with a 300 ms
        // receive timeout, gets no answer and must start alone instead of taking over the live
        // socket.
        QVERIFY(mute.listen(SingleInstance(dir.path()).socketPath()));
        QCOMPARE(startElsewhere(dir.path(), {"/d/a.qvnproof"}, 300), Role::alone);
        QVERIFY(mute.isListening()); // its socket was not taken over
    }

    // The real program, twice, with a private runtime directory.
    void aSecondLaunchHandsItsFileToTheRunningProgram() {
        if (ViewerProcess::binary().isEmpty())
            QSKIP("the program is not built");
        QTemporaryDir runtime;
        QProcessEnvironment env = ViewerProcess::environment(runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        ViewerProcess first(env);
        first.start({});
        QVERIFY(first.waitForLine("screen welcome") >= 0);

        // A relative argument is made absolute by the launch that received it.
        ViewerProcess second(env);
        second.start({"v1-image-match.qvnproof"}, goldenDir());
        QVERIFY(second.waitForExit());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        // The launch resolves the relative name against its working directory,
        // which the system reports with links resolved.
        const QString path = QFileInfo(golden("v1-image-match.qvnproof")).canonicalFilePath();
        const int opened = first.waitForLine("open " + path);
        QVERIFY(opened >= 0);
        // Passing the open line's index makes the unlock screen count only if it comes after that
        // open.
        QVERIFY(first.waitForLine("screen unlock", opened) >= 0);
        // The second launch must only forward: an open or screen line from it would mean it tried
        // to show the file itself.
        QVERIFY(second.lines().filter(QRegularExpression("^(open|screen) ")).isEmpty());

        // A crashed first run leaves its socket behind; the next launch takes over.
        first.process().kill();
        // kill sends SIGKILL, so the first program cannot remove its socket file, just as after a
        // crash.
        QVERIFY(first.process().waitForFinished(5000));
        ViewerProcess third(env);
        third.start({golden("v2-other-signer.qvnproof")});
        QVERIFY(third.waitForLine("open " + golden("v2-other-signer.qvnproof")) >= 0);
        QVERIFY(third.waitForLine("screen unlock") >= 0);
        // Still running shows the third launch became primary over the stale socket rather than
        // forwarding to it and ending.
        QCOMPARE(third.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
