#include "support/file_size_limit.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "verifier/base/errors.h"
#include "verifier/domain/export/private_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qvn;

namespace {

int modeOf(const QString &path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

QStringList entriesOf(const QTemporaryDir &dir) {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sets a umask for the lifetime of the object.
struct Umask {
    mode_t previous;
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
};

} // namespace

class TestPrivateFile : public QObject {
    Q_OBJECT

private slots:
    void commitMovesPrivateFileIntoPlace();
    void uncommittedFileIsRemoved();
    void targetLinkIsReplacedNotFollowed();
    void missingDirectoryFails();
    void aFullDiskLeavesNothingBehind();
    void aFailedRenameLeavesNothingBehind();
};

void TestPrivateFile::commitMovesPrivateFileIntoPlace() {
    const Umask permissive(0);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("media.bin"));
    PrivateFile file(target);
    QVERIFY(QFileInfo(file.temporaryPath()).absolutePath() == QFileInfo(target).absolutePath());
    QCOMPARE(modeOf(file.temporaryPath()), 0600);
    file.write("first ");
    file.write({});
    file.write("second");
    QVERIFY(!QFileInfo::exists(target));
    file.commit();
    QVERIFY(file.isCommitted());
    QCOMPARE(test::readFileOrDie(target), QByteArray("first second"));
    QCOMPARE(modeOf(target), 0600);
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});

    // A stricter umask does not leave the owner unable to write either.
    const Umask strict(0277);
    PrivateFile other(dir.filePath(QStringLiteral("other.bin")));
    QCOMPARE(modeOf(other.temporaryPath()), 0600);
}

void TestPrivateFile::uncommittedFileIsRemoved() {
    QTemporaryDir dir;
    const QString target = test::writeFile(dir, QStringLiteral("media.bin"), "old");
    {
        PrivateFile file(target);
        file.write("new");
        QCOMPARE(entriesOf(dir).size(), 2);
    }
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});
    QCOMPARE(test::readFileOrDie(target), QByteArray("old"));
}

void TestPrivateFile::targetLinkIsReplacedNotFollowed() {
    QTemporaryDir dir;
    const QString victim = test::writeFile(dir, QStringLiteral("victim"), "keep me");
    const QString target = dir.filePath(QStringLiteral("media.bin"));
    QVERIFY(QFile::link(victim, target));
    PrivateFile file(target);
    file.write("media");
    file.commit();
    QCOMPARE(test::readFileOrDie(victim), QByteArray("keep me"));
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(test::readFileOrDie(target), QByteArray("media"));
}

void TestPrivateFile::missingDirectoryFails() {
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(FileSystemError,
                             PrivateFile(dir.filePath(QStringLiteral("no/such/media.bin"))));
    QVERIFY(entriesOf(dir).isEmpty());
}

void TestPrivateFile::aFullDiskLeavesNothingBehind() {
    QTemporaryDir dir;
    const QString target = test::writeFile(dir, QStringLiteral("media.bin"), "old");
    {
        PrivateFile file(target);
        const test::FileSizeLimit full(4096);
        file.write(QByteArray(1000, 'a'));
        try {
            file.write(QByteArray(10000, 'b'));
            QFAIL("the write went past the full disk");
        } catch (const FileSystemError &error) {
            QCOMPARE(error.path(), file.temporaryPath());
            QVERIFY2(error.message().contains(QStringLiteral("too large")),
                     qPrintable(error.message()));
        }
    }
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});
    QCOMPARE(test::readFileOrDie(target), QByteArray("old"));
}

void TestPrivateFile::aFailedRenameLeavesNothingBehind() {
    QTemporaryDir dir;
    // A folder that is not empty cannot be replaced by a file.
    const QString target = dir.filePath(QStringLiteral("media.bin"));
    QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
    PrivateFile file(target);
    file.write("media");
    QVERIFY_THROWS_EXCEPTION(FileSystemError, file.commit());
    QVERIFY(!file.isCommitted());
    file.discard();
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});
    QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
}

QTEST_GUILESS_MAIN(TestPrivateFile)
#include "tst_private_file.moc"
