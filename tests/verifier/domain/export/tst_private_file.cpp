/*
 * Tests how PrivateFile stages bytes for a target path and then puts them in place. Each write
 * goes to a staging file that is either unnamed or has a hidden name in the target's folder, and
 * commit renames it over the target. Most slots run once per staging row, so the unnamed and named
 * paths meet the same expectations. The checks read folder entries, file modes under chosen
 * umasks, and target bytes after commit, after failures and when the object leaves scope. keep()
 * hands the staged bytes to a KeptFile, which is read through a descriptor path and published
 * later.
 */
#include "support/file_size_limit.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"
#include "verifier/base/errors.h"
#include "verifier/domain/export/kept_file.h"
#include "verifier/domain/export/private_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvn;
using Staging = PrivateFile::Staging;

namespace {

// Lists every entry, hidden and system ones included, so a staging file left behind by any path
// would show up in a comparison.
QStringList entriesOf(const QTemporaryDir &dir) {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sets a umask for the lifetime of the object.
struct Umask {
    // ::umask returns the mask it replaces, so the constructor saves it and the destructor puts it
    // back when the scope ends.
    mode_t previous;
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
};

// Each slot whose _data function calls this runs twice: once asking for an unnamed staging file,
// and once for a named one.
void addStagings() {
    QTest::addColumn<Staging>("staging");
    QTest::newRow("unnamed") << Staging::unnamedWherePossible;
    QTest::newRow("named") << Staging::named;
}

// What the folder shows of a file being written: nothing without a name, its
// hidden name otherwise.
QStringList whileWriting(const PrivateFile &file) {
    // The unnamed row can still get a named file where the file system refuses an unnamed one, so
    // this asks the object rather than the row.
    if (file.isUnnamed())
        return {};
    return {QFileInfo(file.temporaryPath()).fileName()};
}

} // namespace

// Every _data slot gives its test both staging rows, except the last two tests, which use the
// default constructor once.
class TestPrivateFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void commitMovesPrivateFileIntoPlace_data() { addStagings(); }
    void commitMovesPrivateFileIntoPlace();
    void aCopyForTheUserIsPrivateUntilInPlace_data() { addStagings(); }
    void aCopyForTheUserIsPrivateUntilInPlace();
    void uncommittedFileIsRemoved_data() { addStagings(); }
    void uncommittedFileIsRemoved();
    void targetLinkIsReplacedNotFollowed_data() { addStagings(); }
    void targetLinkIsReplacedNotFollowed();
    void missingDirectoryFails_data() { addStagings(); }
    void missingDirectoryFails();
    void aFullDiskLeavesNothingBehind_data() { addStagings(); }
    void aFullDiskLeavesNothingBehind();
    void aFailedRenameLeavesNothingBehind_data() { addStagings(); }
    void aFailedRenameLeavesNothingBehind();
    void aKeptFileReadsWhatWasWrittenWhateverItsNameBecomes_data() { addStagings(); }
    void aKeptFileReadsWhatWasWrittenWhateverItsNameBecomes();
    void aKeptFileIsPublishedOnce_data() { addStagings(); }
    void aKeptFileIsPublishedOnce();
    void keptFilesNeverShareAPath();
    void copyFromTakesTheWholeSourceAndLeavesItsOffset();
};

void TestPrivateFile::initTestCase() {
    // The temporary folders of these tests are on a file system that takes
    // O_TMPFILE (ext4, tmpfs, btrfs, XFS): the unnamed rows test that path.
    QTemporaryDir dir;
    // Only probes the file system under the temporary folder; the probe is destroyed uncommitted
    // and its result only decides whether a warning is printed.
    PrivateFile probe(dir.filePath(QStringLiteral("probe")));
    if (!probe.isUnnamed())
        qWarning("O_TMPFILE is refused here: the unnamed rows run the named fallback");
}

void TestPrivateFile::commitMovesPrivateFileIntoPlace() {
    QFETCH(Staging, staging);
    // With umask 0 a plainly created file would be 0666, so the 0600 seen below can only come from
    // PrivateFile setting the mode itself.
    const Umask permissive(0);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("media.bin"));
    PrivateFile file(target, PrivateFile::Access::ownerOnly, PrivateFile::Durability::durable,
                     staging);
    QCOMPARE(file.isUnnamed(), staging == Staging::unnamedWherePossible);
    QCOMPARE(entriesOf(dir), whileWriting(file));
    QCOMPARE(test::fileModeOf(file.readablePath()), 0600);
    file.write("first ");
    // An empty write must leave the bytes as they are, so the file reads "first second" with
    // nothing between the two parts.
    file.write({});
    file.write("second");
    QCOMPARE(test::readFileOrDie(file.readablePath()), QByteArray("first second"));
    // Before commit the target name must not exist, because the bytes are only reachable through
    // the staging file.
    QVERIFY(!QFileInfo::exists(target));
    file.commit();
    QVERIFY(file.isCommitted());
    QCOMPARE(test::readFileOrDie(target), QByteArray("first second"));
    QCOMPARE(test::fileModeOf(target), 0600);
    // After the rename, the target is the folder's only entry, which shows that no staging name is
    // left behind.
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});

    // A stricter umask does not leave the owner unable to write either.
    const Umask strict(0277);
    PrivateFile other(dir.filePath(QStringLiteral("other.bin")), PrivateFile::Access::ownerOnly,
                      PrivateFile::Durability::durable, staging);
    QCOMPARE(test::fileModeOf(other.readablePath()), 0600);
}

// Whatever the umask grants the finished copy, nobody else can read it while
// it is written.
void TestPrivateFile::aCopyForTheUserIsPrivateUntilInPlace() {
    QFETCH(Staging, staging);
    const Umask usual(022);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy.jpg"));
    // asUmaskAllows lets the umask decide the mode the file has once it is in place, but not its
    // mode while it is being written.
    PrivateFile file(target, PrivateFile::Access::asUmaskAllows, PrivateFile::Durability::durable,
                     staging);
    file.write("picture");
    QCOMPARE(test::fileModeOf(file.readablePath()), 0600);
    file.commit();
    // 0666 & ~022 gives 0644: the umask's mode is applied only at commit, after the file was 0600
    // throughout writing.
    QCOMPARE(test::fileModeOf(target), 0644);
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("copy.jpg")});
}

void TestPrivateFile::uncommittedFileIsRemoved() {
    QFETCH(Staging, staging);
    QTemporaryDir dir;
    const QString target = test::writeFile(dir, QStringLiteral("media.bin"), "old");
    {
        // The scope ends without commit, so the destructor must remove the staging file and leave
        // the existing target as it was.
        PrivateFile file(target, PrivateFile::Access::ownerOnly, PrivateFile::Durability::durable,
                         staging);
        file.write("new");
        // While writing, the folder shows the old target plus, for a named staging file, its
        // hidden name.
        QCOMPARE(entriesOf(dir), whileWriting(file) + QStringList{QStringLiteral("media.bin")});
    }
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});
    QCOMPARE(test::readFileOrDie(target), QByteArray("old"));
}

void TestPrivateFile::targetLinkIsReplacedNotFollowed() {
    QFETCH(Staging, staging);
    QTemporaryDir dir;
    const QString victim = test::writeFile(dir, QStringLiteral("victim"), "keep me");
    const QString target = dir.filePath(QStringLiteral("media.bin"));
    // The target is a link to another file; commit must rename over the link itself rather than
    // write through it into the victim.
    QVERIFY(QFile::link(victim, target));
    PrivateFile file(target, PrivateFile::Access::ownerOnly, PrivateFile::Durability::durable,
                     staging);
    file.write("media");
    file.commit();
    QCOMPARE(test::readFileOrDie(victim), QByteArray("keep me"));
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(test::readFileOrDie(target), QByteArray("media"));
}

void TestPrivateFile::missingDirectoryFails() {
    QFETCH(Staging, staging);
    QTemporaryDir dir;
    // The constructor itself throws when the target's folder does not exist, and creates nothing
    // in the parent on the way.
    QVERIFY_THROWS_EXCEPTION(FileSystemError,
                             PrivateFile(dir.filePath(QStringLiteral("no/such/media.bin")),
                                         PrivateFile::Access::ownerOnly,
                                         PrivateFile::Durability::durable, staging));
    QVERIFY(entriesOf(dir).isEmpty());
}

void TestPrivateFile::aFullDiskLeavesNothingBehind() {
    QFETCH(Staging, staging);
    QTemporaryDir dir;
    const QString target = test::writeFile(dir, QStringLiteral("media.bin"), "old");
    {
        PrivateFile file(target, PrivateFile::Access::ownerOnly, PrivateFile::Durability::durable,
                         staging);
        // Made after the file is opened, so only the writes below meet the 4096-byte limit: 1000
        // bytes fit, and 10000 more go past it.
        const test::FileSizeLimit full(4096);
        file.write(QByteArray(1000, 'a'));
        try {
            file.write(QByteArray(10000, 'b'));
            QFAIL("the write went past the full disk");
        } catch (const FileSystemError &error) {
            // The error names the path the user will recognise: the target for an unnamed file,
            // and the staging file's own path for a named one.
            QCOMPARE(error.path(), file.isUnnamed() ? target : file.temporaryPath());
            // Said by its kind: the limit, not a disk that is full.
            QVERIFY2(error.message().contains(QStringLiteral("file size limit, ulimit -f")),
                     qPrintable(error.message()));
        }
    }
    // Leaving the scope after the failed write removes the staging file, and the old target keeps
    // its three bytes.
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});
    QCOMPARE(test::readFileOrDie(target), QByteArray("old"));
}

void TestPrivateFile::aFailedRenameLeavesNothingBehind() {
    QFETCH(Staging, staging);
    QTemporaryDir dir;
    // A folder that is not empty cannot be replaced by a file.
    const QString target = dir.filePath(QStringLiteral("media.bin"));
    // A folder with an entry at the target path makes the rename in commit fail, which lets the
    // test reach the failure path on demand.
    QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
    PrivateFile file(target, PrivateFile::Access::ownerOnly, PrivateFile::Durability::durable,
                     staging);
    file.write("media");
    QVERIFY_THROWS_EXCEPTION(FileSystemError, file.commit());
    QVERIFY(!file.isCommitted());
    // After a failed commit the object is still uncommitted, and discard removes its staging file
    // while leaving the folder at the target untouched.
    file.discard();
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("media.bin")});
    QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
}

// Read through its descriptor's path, a kept file gives the bytes written,
// although its name (where it has one) is replaced or removed meanwhile; the
// name goes with the file.
void TestPrivateFile::aKeptFileReadsWhatWasWrittenWhateverItsNameBecomes() {
    QFETCH(Staging, staging);
    QTemporaryDir dir;
    PrivateFile file(dir.filePath(QStringLiteral("verified.bin")), PrivateFile::Access::ownerOnly,
                     PrivateFile::Durability::throwaway, staging);
    file.write("verified bytes");
    const std::shared_ptr<KeptFile> kept = file.keep();
    // A /proc/self/fd path opens the descriptor's own file, whatever happens meanwhile to any name
    // in the folder.
    QVERIFY(kept->path().startsWith(u"/proc/self/fd/"));
    QCOMPARE(test::readFileOrDie(kept->path()), QByteArray("verified bytes"));
    const QString name = kept->stagingName();
    // An unnamed file has no staging name at all, so the name checks below run only for the named
    // row.
    QCOMPARE(name.isEmpty(), staging == Staging::unnamedWherePossible);
    if (!name.isEmpty()) {
        QCOMPARE(entriesOf(dir), QStringList{QFileInfo(name).fileName()});
        const QString other = test::writeFile(dir, QStringLiteral("other"), "other bytes");
        // Renaming another file over the staging name replaces the name, but the kept descriptor
        // still reads the original bytes.
        QVERIFY(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(name).constData()) == 0);
        QCOMPARE(test::readFileOrDie(kept->path()), QByteArray("verified bytes"));
        QVERIFY(QFile::remove(name));
        QCOMPARE(test::readFileOrDie(kept->path()), QByteArray("verified bytes"));
        // A new file is planted at the same name before removeName, and the folder is expected to
        // be empty afterwards.
        test::writeFile(dir, QFileInfo(name).fileName(), "planted again");
        kept->removeName();
    }
    QVERIFY(entriesOf(dir).isEmpty());
    // In both rows the folder ends empty, and the bytes are still readable through the kept
    // descriptor.
    QCOMPARE(test::readFileOrDie(kept->path()), QByteArray("verified bytes"));
}

void TestPrivateFile::aKeptFileIsPublishedOnce() {
    QFETCH(Staging, staging);
    const Umask usual(022);
    QTemporaryDir dir;
    const QString target = test::writeFile(dir, QStringLiteral("copy.jpg"), "older");
    std::shared_ptr<KeptFile> kept;
    {
        PrivateFile file(target, PrivateFile::Access::asUmaskAllows,
                         PrivateFile::Durability::durable, staging);
        file.write("verified");
        // The PrivateFile is destroyed right after keep(), yet the target must still hold "older"
        // until publish is called on the KeptFile.
        kept = file.keep();
    }
    QCOMPARE(test::readFileOrDie(target), QByteArray("older"));
    kept->publish();
    QVERIFY(kept->isPublished());
    QVERIFY(kept->stagingName().isEmpty());
    // A second publish is a logic error: the staging name was cleared by the first, so there is
    // nothing left to place.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, kept->publish());
    QCOMPARE(test::readFileOrDie(target), QByteArray("verified"));
    QCOMPARE(test::fileModeOf(target), 0644);
    // Dropping the last reference after publish must not remove the target, since it is now the
    // target file itself.
    kept.reset(); // the file in place is the user's now
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("copy.jpg")});
    QCOMPARE(test::readFileOrDie(target), QByteArray("verified"));
}

// A descriptor closed and the next one kept must not share "/proc/self/fd/N":
// a path shown for one file would open another.
void TestPrivateFile::keptFilesNeverShareAPath() {
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        // Each round destroys the file and its KeptFile before the next is made, so a reused
        // descriptor number would give a repeated path here.
        PrivateFile file(dir.filePath(QStringLiteral("media.bin")));
        file.write(QByteArray::number(i));
        const std::shared_ptr<KeptFile> kept = file.keep();
        QVERIFY2(!paths.contains(kept->path()), qPrintable(kept->path()));
        paths << kept->path();
    }
}

void TestPrivateFile::copyFromTakesTheWholeSourceAndLeavesItsOffset() {
    QTemporaryDir dir;
    const QString source = test::writeFile(dir, QStringLiteral("source"), "0123456789");
    const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // The source's offset is moved to 4 so that the test can see copyFrom neither starts from it
    // nor moves it.
    QCOMPARE(::lseek(fd, 4, SEEK_SET), off_t(4));
    const QString target = dir.filePath(QStringLiteral("copy"));
    PrivateFile copy(target);
    copy.copyFrom(fd);
    copy.commit();
    // The offset is still 4 after copying, and the copy holds all ten bytes, so copyFrom reads by
    // position from the file's start.
    QCOMPARE(::lseek(fd, 0, SEEK_CUR), off_t(4));
    ::close(fd);
    QCOMPARE(test::readFileOrDie(target), QByteArray("0123456789"));
}

QTEST_GUILESS_MAIN(TestPrivateFile)
#include "tst_private_file.moc"
