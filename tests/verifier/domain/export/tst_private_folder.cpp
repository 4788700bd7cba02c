// The private folders of unlocks: where they go, and which of them a later run
// removes as left behind by a run that is gone.
#include "support/package_writer.h"
#include "support/unlock_outcome.h"
#include "verifier/domain/export/private_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qvn;

namespace {

// Sets an environment variable for the lifetime of the object.
class Environment {
public:
    Environment(const char *name, const QString &value)
        : m_name(name), m_previous(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, QFile::encodeName(value));
    }
    ~Environment() {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

private:
    const char *m_name;
    QByteArray m_previous;
    bool m_had;
};

QString makeFolder(const QString &path, mode_t mode) {
    if (!QDir().mkpath(path) || ::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

// A folder that a run which is gone left behind: made as every private
// folder is, then let go without removing it (the lock goes with its
// descriptor, as when the process ends in any way).
QString leftBehind(const QString &plaintext) {
    const std::unique_ptr<PrivateFolder> folder = PrivateFolder::create();
    QFile file(QDir(folder->path()).filePath(QStringLiteral("verified-1.bin")));
    if (!file.open(QIODevice::WriteOnly) || file.write(plaintext.toUtf8()) < 0)
        qFatal("cannot write into %s", qPrintable(folder->path()));
    return folder->path();
}

QStringList privateFoldersIn(const QString &parent) {
    return QDir(parent).entryList({PrivateFolder::prefix() + u'*'},
                                  QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestPrivateFolder : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(m_temp.isValid());
        m_tmpdir = std::make_unique<Environment>("TMPDIR", m_temp.path());
        QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).canonicalPath());
    }
    void cleanup() {
        m_tmpdir.reset();
        // What a failed test left, so that the next one starts afresh.
        for (const QString &name : privateFoldersIn(m_temp.path())) {
            const QString path = m_temp.filePath(name);
            ::chmod(QFile::encodeName(path).constData(), 0700);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

    void aFolderIsPrivateAndLockedWhileItLives() {
        const std::unique_ptr<PrivateFolder> folder = PrivateFolder::create();
        QCOMPARE(QFileInfo(folder->path()).absolutePath(), QDir::tempPath());
        QVERIFY(QFileInfo(folder->path()).fileName().startsWith(PrivateFolder::prefix()));
        QCOMPARE(test::fileModeOf(folder->path()), 0700);
        QCOMPARE(
            QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral(".lock")});
        // Its own run's folder is never stale.
        QCOMPARE(PrivateFolder::removeStale(), 0);
        QVERIFY(QFileInfo::exists(folder->path()));
        folder->remove();
        QVERIFY(!QFileInfo::exists(folder->path()));
    }

    // Left by a run that was killed (or crashed): removed by the next start,
    // with the plaintext in it.
    void aFolderOfARunThatIsGoneIsRemoved() {
        const QString stale = leftBehind(QStringLiteral("decrypted media"));
        const std::unique_ptr<PrivateFolder> alive = PrivateFolder::create();
        QCOMPARE(privateFoldersIn(QDir::tempPath()).size(), 2);
        QCOMPARE(PrivateFolder::removeStale(), 1);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(alive->path()));
        alive->remove();
    }

    // Only what is surely a folder of this user's own runs goes: anything
    // else with the name stays as it is.
    void whatIsNotSurelyOursStays_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a link to a stale folder") << QStringLiteral("link");
        QTest::newRow("a folder others may read") << QStringLiteral("mode");
        QTest::newRow("a folder without a lock") << QStringLiteral("no lock");
        QTest::newRow("a lock that is a link") << QStringLiteral("lock link");
        QTest::newRow("another user's folder") << QStringLiteral("owner");
        QTest::newRow("a file") << QStringLiteral("file");
    }
    void whatIsNotSurelyOursStays() {
        QFETCH(QString, what);
        const QString parent = QDir::tempPath();
        const QString name = parent + u'/' + PrivateFolder::prefix() + QStringLiteral("kept");
        QTemporaryDir elsewhere;
        if (what == u"link") {
            const QString target = elsewhere.filePath(QStringLiteral("target"));
            QVERIFY(QDir().rename(leftBehind(QStringLiteral("x")), target));
            QVERIFY(QFile::link(target, name));
        } else if (what == u"mode") {
            QVERIFY(QDir().rename(leftBehind(QStringLiteral("x")), name));
            QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0755), 0);
        } else if (what == u"no lock") {
            QVERIFY(QDir().rename(leftBehind(QStringLiteral("x")), name));
            QVERIFY(QFile::remove(name + QStringLiteral("/.lock")));
        } else if (what == u"lock link") {
            QVERIFY(QDir().rename(leftBehind(QStringLiteral("x")), name));
            const QString lock = name + QStringLiteral("/.lock");
            QVERIFY(QFile::remove(lock));
            test::writeFile(elsewhere, QStringLiteral("lock"), "");
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("lock")), lock));
        } else if (what == u"owner") {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(QDir().rename(leftBehind(QStringLiteral("x")), name));
            QCOMPARE(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
        } else {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QStringList before = privateFoldersIn(parent);
        QCOMPARE(PrivateFolder::removeStale(), 0);
        QCOMPARE(privateFoldersIn(parent), before);
        QVERIFY(QFileInfo(name).exists() || QFileInfo(name).isSymLink());
        if (what == u"link")
            QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral("target/verified-1.bin"))));
    }

    // A temporary folder that other users may write to and that is not
    // sticky would let them take the folder away: the folder goes to the
    // user's runtime folder instead, or else to a 0700 folder in the cache.
    void aSharedTemporaryFolderIsNotUsed() {
        const QString shared = makeFolder(m_temp.filePath(QStringLiteral("shared")), 0777);
        const QString runtime = makeFolder(m_temp.filePath(QStringLiteral("runtime")), 0700);
        const QString cache = makeFolder(m_temp.filePath(QStringLiteral("cache")), 0700);
        const Environment tmpdir("TMPDIR", shared);
        const Environment xdgCache("XDG_CACHE_HOME", cache);
        {
            const Environment xdgRuntime("XDG_RUNTIME_DIR", runtime);
            QCOMPARE(PrivateFolder::parentDirectory(), runtime);
        }
        const Environment publicRuntime("XDG_RUNTIME_DIR", shared);
        QCOMPARE(PrivateFolder::parentDirectory(), cache + QStringLiteral("/quorvane"));
        QCOMPARE(test::fileModeOf(cache + QStringLiteral("/quorvane")), 0700);
        const std::unique_ptr<PrivateFolder> folder = PrivateFolder::create();
        QCOMPARE(QFileInfo(folder->path()).absolutePath(), cache + QStringLiteral("/quorvane"));
        QVERIFY(privateFoldersIn(shared).isEmpty());
        folder->remove();

        // A sticky one (as /tmp is) will do.
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QCOMPARE(PrivateFolder::parentDirectory(), QDir::tempPath());
    }

    // Stale folders are looked for wherever a run may have put them.
    void staleFoldersAreFoundInEveryPlace() {
        const QString runtime = makeFolder(m_temp.filePath(QStringLiteral("runtime")), 0700);
        const QString shared = makeFolder(m_temp.filePath(QStringLiteral("shared")), 0777);
        const Environment xdgRuntime("XDG_RUNTIME_DIR", runtime);
        QString stale;
        {
            const Environment tmpdir("TMPDIR", shared);
            stale = leftBehind(QStringLiteral("media"));
        }
        QCOMPARE(QFileInfo(stale).absolutePath(), runtime);
        QCOMPARE(PrivateFolder::removeStale(), 1);
        QVERIFY(!QFileInfo::exists(stale));
    }

private:
    QTemporaryDir m_temp;
    std::unique_ptr<Environment> m_tmpdir;
};

QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_private_folder.moc"
