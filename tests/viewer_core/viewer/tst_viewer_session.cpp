/*
 * Exercises ViewerSession end to end: opening packages, unlocking them, saving and discarding the
 * verified copy, cancelling, progress reports and cleanup at quit. It uses version-1 and version-2
 * packages sealed by the test support code, plus golden packages listed in a JSON file.
 * initTestCase must run before any test, because it points TMPDIR at a directory of this run. The
 * session's private quorvane_viewer_* directories then land where unlockDirectories can count them
 * and cleanup can delete them after each test. Notifications snapshots the session at each changed
 * signal. Named pipes hold an open at its read, and GatedHandler holds an unlock before
 * decryption, so a test can start a later operation and watch what the earlier one publishes.
 */
#include "viewer/viewer_session.h"

#include "core/crypto/archive_encryption_handler.h"
#include "domain/errors.h"
#include "support/coro_wait.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/test_signer.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"
#include "viewer/viewer_screen.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace qvn {
// Lets QCOMPARE print a check line as "{name | status | detail}" on failure; it lives in qvn so
// lookup finds it through the argument's namespace.
char *toString(const ProofCheckResult &line) {
    return QTest::toString(
        QStringLiteral("{%1 | %2 | %3}").arg(line.name(), line.statusName(), line.detail));
}
} // namespace qvn

using namespace qvn;
using namespace qvn::test;

namespace {

// Sealed into every version-1 package here and typed to unlock it.
const QString password = QStringLiteral("correct horse battery staple");

// Lower-case hex, the form the preview fingerprint is compared against.
QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Fixed media that every version-1 seal encrypts; unlocks are expected to write back exactly these
// bytes.
QByteArray harbourMedia() {
    return QByteArrayLiteral("\xff\xd8\xff\xe0 harbour at dawn, low tide, first light \xff\xd9");
}

// Expected check lines; the tests compare their detail texts exactly.
ProofCheckResult fileConfirmed() {
    return {CheckKind::file, CheckStatus::confirmed,
            QStringLiteral("Decrypted media matches the fingerprint recorded in this package.")};
}
ProofCheckResult fileNotSignedManifest() {
    return {CheckKind::file, CheckStatus::failed,
            QStringLiteral("Decrypted media does not match the signed manifest.")};
}
// The detail names the test signer's address in lower case.
ProofCheckResult signatureConfirmed() {
    return {CheckKind::signature, CheckStatus::confirmed,
            QStringLiteral("Signature recovers to %1.").arg(testOwnerAddress().toLower())};
}
ProofCheckResult signatureAbsent() {
    return {CheckKind::signature, CheckStatus::absent,
            QStringLiteral("This package has no owner signature.")};
}

// The kinds of version-1 package the tests seal.
enum class Kind { signedMatch, noRecord, manifestNamesOther, mediaReplaced, malformedSalt };

// Every kind except noRecord gets a signed record of the media's hash, length and type.
// manifestNamesOther records the hash of other bytes, so the body still decrypts but File fails
// against the manifest. mediaReplaced keeps the real media's record but seals other bytes, so the
// unlock reports an integrity error. malformedSalt puts a salt that is not base64, so unlocking
// stops before any check.
SealedV1 seal(Kind kind) {
    const QByteArray media = harbourMedia();
    V1SealOptions options;
    options.password = password;
    if (kind != Kind::noRecord) {
        SignedRecordFields fields;
        fields.mediaSha256 =
            kind == Kind::manifestNamesOther ? sha256Hex("other media") : sha256Hex(media);
        fields.mediaLength = media.size();
        fields.mime = options.mime;
        options.proof = signedProofRecord(fields);
    }
    if (kind == Kind::mediaReplaced)
        options.replacementMedia = QByteArrayLiteral("a different picture");
    if (kind == Kind::malformedSalt)
        options.saltB64 = QStringLiteral("not*base64");
    return sealV1(media, options);
}

// Header and meta of a package: all that inspection reads.
QByteArray headAndMeta(const QByteArray &package) {
    // The package starts with 14 bytes whose last four hold the meta length as a big-endian 32-bit
    // number. A meta of 500 bytes therefore gives the first 514 bytes, which is all a pipe has to
    // deliver for an open to finish.
    return package.left(14 + qFromBigEndian<quint32>(package.constData() + 10));
}

// What the session looked like at one notification.
struct Seen {
    bool busy;
    bool hasPreview;
    bool hasVerifiedMedia;
    std::optional<QString> error;
    // Only the number of check lines, not their content.
    qsizetype checkCount;
};

// Records every `changed` of a session with the state it announced.
class Notifications {
public:
    // The lambda reads the session at the moment of each changed signal, so the list shows the
    // intermediate states and not just the final one. m_context is the connection's context
    // object, so destroying this recorder destroys that member and the connection with it, and the
    // lambda never runs with a dangling this.
    explicit Notifications(ViewerSession &session) : m_session(session) {
        QObject::connect(&session, &ViewerSession::changed, &m_context, [this] {
            seen.append({m_session.busy(), m_session.preview().has_value(),
                         m_session.verifiedMedia().has_value(), m_session.error(),
                         m_session.checks().size()});
        });
    }
    // Just the busy flags, in order; a single open or unlock is expected to give true then false.
    QList<bool> busyValues() const {
        QList<bool> values;
        for (const Seen &s : seen)
            values << s.busy;
        return values;
    }
    QList<Seen> seen;

private:
    ViewerSession &m_session;
    QObject m_context;
};

// Writes to a named pipe once a reader has opened it (the worker of an open
// or unlock that waits there), then closes it. Never blocks the test for long.
bool feedFifo(const QString &path, const QByteArray &bytes) {
    const QByteArray name = QFile::encodeName(path);
    QDeadlineTimer deadline(10000);
    int fd = -1;
    while ((fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           !deadline.hasExpired())
        QTest::qWait(5);
    if (fd < 0)
        return false;
    ::fcntl(fd, F_SETFL, 0);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == bytes.size();
}

// Lists the session's private directories under the current temporary path, which initTestCase
// points at this run's directory.
QStringList unlockDirectories() {
    QStringList paths;
    const QDir temp(QDir::tempPath());
    for (const QString &name :
         temp.entryList({QStringLiteral("quorvane_viewer_*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        paths << temp.filePath(name);
    return paths;
}

// Hidden and system entries are included so that no leftover file escapes the count.
QStringList filesIn(const QStringList &directories) {
    QStringList files;
    for (const QString &directory : directories) {
        for (const QString &name :
             QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System))
            files << QDir(directory).filePath(name);
    }
    return files;
}

// Opens version-1 bodies like the default handler, but each opening first
// waits while the gate is closed (it starts closed).
class GatedHandler final : public ArchiveEncryptionHandler {
public:
    // Counts itself as waiting, sleeps until the gate is open, then counts a pass; the predicate
    // form of wait also copes with spurious wake-ups. Decryption runs after the lock is released,
    // so a slow body never blocks open, close or the counters.
    QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key) const override {
        {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
            ++m_passed;
        }
        return DefaultArchiveEncryptionHandler().decrypt(sealedBody, key);
    }
    // Wakes every waiting decrypt; the gate then stays open for later calls until close.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // No wake-up is needed here, since waiters only wait for the gate to open and later calls read
    // the flag under the lock.
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    // Lets a test wait until a worker is parked at the gate before it starts the next operation.
    int waiting() const {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    // One pass means one decryption actually went on past the gate.
    int passed() const {
        std::lock_guard lock(m_mutex);
        return m_passed;
    }

private:
    // Mutable because decrypt is a const override that still has to lock, wait and count.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_open = false;
    mutable int m_waiting = 0;
    mutable int m_passed = 0;
};

} // namespace

class TestViewerSession : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tempRoot;
    std::unique_ptr<QTemporaryDir> m_packages;
    // Shared by every session that newSession builds; it decrypts with the default handler.
    std::shared_ptr<const ProofPackageRestorer> m_restorer;
    // Numbers the pipe names so each one is unique within the run.
    int m_fifoCount = 0;
    // Every pipe made so far, so cleanup can release any worker still parked at one.
    QStringList m_fifos;

    QString writePackage(const QString &name, const QByteArray &bytes) {
        return writeFile(*m_packages, name, bytes);
    }
    QString packageOf(Kind kind, const QString &name) {
        return writePackage(name, seal(kind).bytes);
    }
    // The pipe gets mode 0600, and a failure to create it aborts the whole run.
    QString makeFifo() {
        const QString path =
            m_packages->filePath(QStringLiteral("pipe-%1.qvnproof").arg(++m_fifoCount));
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("cannot make a named pipe");
        m_fifos << path;
        return path;
    }
    std::unique_ptr<ViewerSession> newSession() { return buildViewerSession(m_restorer); }

    // A session whose version-1 unlocks wait, key derived, until `gate` lets them on.
    std::unique_ptr<ViewerSession> gatedSession(const std::shared_ptr<GatedHandler> &gate) {
        // This session gets its own restorer with the gate as handler, so only its decryptions are
        // held.
        return buildViewerSession(std::make_shared<ProofPackageRestorer>(gate));
    }

private slots:
    // Ignoring SIGPIPE turns a write to a pipe whose reader has gone into a failed write instead
    // of ending the process.
    void initTestCase() {
        ::signal(SIGPIPE, SIG_IGN);
        // Tests park workers at named pipes; leave room for the others.
        QThreadPool::globalInstance()->setMaxThreadCount(
            qMax(8, QThreadPool::globalInstance()->maxThreadCount()));
        // Everything the session writes lands in a directory of this run only.
        m_tempRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tempRoot->isValid());
        // On Unix QDir::tempPath follows TMPDIR, so this redirects everything the session writes
        // under temp; the comparison confirms that the redirect took effect.
        qputenv("TMPDIR", QFile::encodeName(m_tempRoot->path()));
        QCOMPARE(QDir::tempPath(), QDir(m_tempRoot->path()).canonicalPath());
        m_packages =
            std::make_unique<QTemporaryDir>(m_tempRoot->filePath(QStringLiteral("packages")));
        QVERIFY(m_packages->isValid());
        // Default encryption handler, unlike the one gatedSession uses.
        m_restorer = std::make_shared<ProofPackageRestorer>(
            std::make_shared<DefaultArchiveEncryptionHandler>());
    }

    void cleanup() {
        // A test that failed half-way may leave a worker waiting at a pipe:
        // an empty write end lets it finish, so the pool can end.
        for (int round = 0; round < 10; ++round) {
            // Opening and closing each pipe's write end without writing gives a parked reader end
            // of file. Ten rounds, 10 ms apart, catch a reader that reaches its pipe late.
            for (const QString &fifo : std::as_const(m_fifos)) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
            QTest::qWait(10);
        }
        m_fifos.clear();
        // Removing every unlock directory lets each test, and each data row, count its own
        // directories from zero.
        for (const QString &directory : unlockDirectories())
            QDir(directory).removeRecursively();
    }

    // A fresh session reports the restorer it was built with and holds nothing: no preview, media,
    // checks, error, busy flag or progress.
    void startsEmpty() {
        const auto session = buildViewerSession(m_restorer);
        QCOMPARE(&session->restorer(), m_restorer.get());
        QVERIFY(!session->preview());
        QVERIFY(!session->verifiedMedia());
        QVERIFY(session->checks().isEmpty());
        QVERIFY(!session->error());
        QVERIFY(!session->busy());
        QCOMPARE(session->progressDone(), 0);
        QCOMPARE(session->progressTotal(), 0);
    }

    // Each open starts from a session showing a changed package (File failed
    // after an integrity failure), so that what an open keeps is visible.
    void openOutcomes_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at the path
        QTest::addColumn<QString>("outcome");  // "opened", "format" or "failure"
        QTest::addColumn<QString>("error");

        // An unsigned valid package opens normally.
        QTest::newRow("valid package")
            << seal(Kind::noRecord).bytes << QStringLiteral("opened") << QString();
        // Format problems come back through error() and leave nothing open; the open itself does
        // not reject.
        QTest::newRow("not a package")
            << headerBytes("NOTAPKG!", 1, 0) << QStringLiteral("format")
            << QStringLiteral("Not a QuorvaneCam proof package (missing QVNPROOF header).");
        QTest::newRow("short file") << QByteArray("QVN") << QStringLiteral("format")
                                    << QStringLiteral("Proof package header is truncated.");
        // An empty byte row writes no file, so the open of a missing path rejects.
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("failure") << QString();
        // Turning the media mime into a number makes the open reject, and the rejection is not a
        // FormatError.
        QJsonObject meta = sampleMeta();
        QJsonObject media = meta.value(QStringLiteral("media")).toObject();
        media.insert(QStringLiteral("mime"), 5);
        meta.insert(QStringLiteral("media"), media);
        QTest::newRow("meta value of the wrong kind")
            << containerBytes(1, meta) << QStringLiteral("failure") << QString();
    }
    void openOutcomes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QFETCH(QString, error);

        // The starting state is the one left by unlocking a package whose media was replaced: File
        // shows the fingerprint mismatch, and there is no verified media.
        auto session = newSession();
        await(session->openPackage(
            packageOf(Kind::mediaReplaced, QStringLiteral("earlier.qvnproof"))));
        await(session->unlock(password));
        const QList<ProofCheckResult> earlierChecks = session->checks();
        QCOMPARE(earlierChecks.first(), ProofCheckLines::fileFingerprintMismatch());
        const QString earlierFingerprint = session->preview()->fingerprint;

        // Rows with bytes write next.qvnproof; the empty row points at a path that is never
        // written.
        const QString path = bytes.isEmpty()
                                 ? m_packages->filePath(QStringLiteral("absent.qvnproof"))
                                 : writePackage(QStringLiteral("next.qvnproof"), bytes);
        Notifications notifications(*session);
        // settle keeps a rejection for inspection instead of ending the test.
        const Settled<void> open = settle(session->openPackage(path));

        // Every outcome gives exactly two notifications, busy then not busy, and the first one
        // already has the earlier error cleared.
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, false}));
        QCOMPARE(notifications.seen.first().error, std::optional<QString>());
        QVERIFY(!session->busy());
        // No outcome leaves verified media behind.
        QVERIFY(!session->verifiedMedia());
        if (outcome == QLatin1String("opened")) {
            QVERIFY(!open.failed());
            // Opened: the preview belongs to the new package, and the check lines return to their
            // initial form.
            QCOMPARE(session->preview()->fingerprint, sha256Hex(harbourMedia()));
            QCOMPARE(session->preview()->sourcePath, std::optional(path));
            QCOMPARE(session->checks(), ProofCheckLines::initialLines());
            QCOMPARE(session->error(), std::optional<QString>());
        } else if (outcome == QLatin1String("format")) {
            QVERIFY(!open.failed());
            // Format: no preview, no check lines, and the error text from the row.
            QVERIFY(!session->preview());
            QCOMPARE(session->checks(), QList<ProofCheckResult>());
            QCOMPARE(session->error(), std::optional(error));
        } else {
            // Failure: the open rejects with something other than FormatError, and the earlier
            // preview and checks stay as they were.
            QVERIFY(open.failed());
            QVERIFY(!open.failureAs<FormatError>());
            QCOMPARE(session->preview()->fingerprint, earlierFingerprint);
            QCOMPARE(session->checks(), earlierChecks);
            QCOMPARE(session->error(), std::optional<QString>());
        }
    }

    // Opening another package after an unlock deletes the verified copy but keeps its private
    // directory.
    void openingDeletesTheVerifiedFile() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password));
        const QString verified = session->verifiedMedia()->path;
        QVERIFY(QFile::exists(verified));

        await(session->openPackage(packageOf(Kind::noRecord, QStringLiteral("b.qvnproof"))));
        QVERIFY(!session->verifiedMedia());
        QVERIFY(!QFile::exists(verified));
        // The directory stays, empty.
        QVERIFY(QFileInfo(verified).dir().exists());
    }

    // Discarding after the verified file was removed outside the session still succeeds and clears
    // the media.
    void discardingAFileAlreadyGoneIsNoFailure() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password));
        QVERIFY(QFile::remove(session->verifiedMedia()->path));
        await(session->discardVerified());
        QVERIFY(!session->verifiedMedia());
    }

    void unlockOutcomes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("removePackage");
        QTest::addColumn<QList<ProofCheckResult>>("checks");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("fails");

        const auto publicRecord = ProofCheckLines::publicRecord();
        QTest::newRow("signed, matching")
            << int(Kind::signedMatch) << password << false
            << QList{fileConfirmed(), signatureConfirmed(), publicRecord}
            << std::optional<QString>() << true << false;
        // With no record, File is still confirmed against the package's own fingerprint, and
        // Signature is absent.
        QTest::newRow("no proof record") << int(Kind::noRecord) << password << false
                                         << QList{fileConfirmed(), signatureAbsent(), publicRecord}
                                         << std::optional<QString>() << true << false;
        // The body decrypts and matches its fingerprint, yet File fails because the signed
        // manifest names other media. The unlock still yields verified media.
        QTest::newRow("manifest names other media")
            << int(Kind::manifestNamesOther) << password << false
            << QList{fileNotSignedManifest(), signatureConfirmed(), publicRecord}
            << std::optional<QString>() << true << false;
        // A wrong or empty password leaves the not-unlocked lines and the password error text,
        // with no media.
        QTest::newRow("wrong password") << int(Kind::signedMatch) << QStringLiteral("correct horse")
                                        << false << ProofCheckLines::notUnlockedLines()
                                        << std::optional(PasswordError::text()) << false << false;
        QTest::newRow("empty password")
            << int(Kind::noRecord) << QString() << false << ProofCheckLines::notUnlockedLines()
            << std::optional(PasswordError::text()) << false << false;
        // The decrypted bytes differ from the recorded fingerprint, so File fails, the error is
        // the integrity text and nothing is kept.
        QTest::newRow("media replaced")
            << int(Kind::mediaReplaced) << password << false
            << QList{ProofCheckLines::fileFingerprintMismatch(), signatureConfirmed(), publicRecord}
            << std::optional(IntegrityError::text()) << false << false;
        // A body whose key cannot even be derived leaves the initial lines and reports the salt
        // message as the error.
        QTest::newRow("malformed body")
            << int(Kind::malformedSalt) << password << false << ProofCheckLines::initialLines()
            << std::optional(QStringLiteral("Sealed backup KDF salt is malformed.")) << false
            << false;
        // Only this row rejects. The package is removed after opening, so the unlock fails with
        // FileSystemError, the checks stay initial and no error text is set.
        QTest::newRow("package gone")
            << int(Kind::signedMatch) << password << true << ProofCheckLines::initialLines()
            << std::optional<QString>() << false << true;
    }
    void unlockOutcomes() {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(bool, removePackage);
        QFETCH(QList<ProofCheckResult>, checks);
        QFETCH(std::optional<QString>, error);
        QFETCH(bool, verified);
        QFETCH(bool, fails);

        auto session = newSession();
        const QString path = packageOf(Kind(kind), QStringLiteral("package.qvnproof"));
        await(session->openPackage(path));
        // Copied before the unlock so the preview can be checked as unchanged afterwards.
        const ProofPackagePreview preview = *session->preview();
        if (removePackage)
            QVERIFY(QFile::remove(path));

        Notifications notifications(*session);
        const Settled<void> unlock = settle(session->unlock(typed));

        QCOMPARE(unlock.failed(), fails);
        if (fails)
            QVERIFY2(unlock.failureAs<FileSystemError>(), qPrintable(unlock.failureText()));
        // Every row, passing or failing, gives busy then not busy, and the first notification
        // clears the error and shows no media yet.
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, false}));
        QCOMPARE(notifications.seen.first().error, std::optional<QString>());
        QVERIFY(!notifications.seen.first().hasVerifiedMedia);
        QCOMPARE(session->checks(), checks);
        QCOMPARE(session->error(), error);
        QCOMPARE(session->verifiedMedia().has_value(), verified);
        QCOMPARE(session->preview()->fingerprint, preview.fingerprint);
        QCOMPARE(session->preview()->sourcePath, preview.sourcePath);

        // One new private directory; the verified file in it, or nothing.
        const QStringList directories = unlockDirectories();
        // Each unlock makes its directory even when it fails, and the directory is owner-only,
        // mode 0700.
        QCOMPARE(directories.size(), 1);
        QCOMPARE(test::fileModeOf(directories.first()), 0700);
        QCOMPARE(filesIn(directories).size(), verified ? 1 : 0);
        if (verified) {
            const VerifiedProofMedia &media = *session->verifiedMedia();
            QCOMPARE(QFileInfo(media.path).dir().absolutePath(),
                     QDir(directories.first()).absolutePath());
            // The name is "verified-", then at least 16 digits, then ".bin", for example
            // verified-0000000000000042.bin. The file is owner read-write only, mode 0600, and
            // holds exactly the sealed media.
            QVERIFY(QRegularExpression(QStringLiteral("^verified-[0-9]{16,}\\.bin$"))
                        .match(QFileInfo(media.path).fileName())
                        .hasMatch());
            QCOMPARE(test::fileModeOf(media.path), 0600);
            QCOMPARE(readFileOrDie(media.path), harbourMedia());
            // The suggested save name differs from the on-disk .bin name.
            QCOMPARE(media.downloadName, QStringLiteral("harbour_at_dawn.jpg"));
        }
    }

    // With nothing open, unlock returns at once. There is no notification, no progress signal and
    // no directory, and the format error from the failed open stays.
    void unlockWithNothingOpenDoesNothing() {
        auto session = newSession();
        // After a format failure nothing is open either.
        await(session->openPackage(writePackage(QStringLiteral("bad.qvnproof"), "QVN")));
        const std::optional<QString> error = session->error();
        QVERIFY(error);
        Notifications notifications(*session);
        QSignalSpy progress(session.get(), &ViewerSession::progressChanged);

        await(session->unlock(password));
        QCOMPARE(notifications.seen.size(), 0);
        QCOMPARE(progress.size(), 0);
        QCOMPARE(session->error(), error);
        QVERIFY(session->checks().isEmpty());
        QVERIFY(!session->busy());
        QVERIFY(unlockDirectories().isEmpty());
    }

    // A second unlock deletes the first verified file but not its directory, so two directories
    // remain with only the second file.
    void aSecondUnlockReplacesTheFirstFile() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password));
        const QString first = session->verifiedMedia()->path;
        await(session->unlock(password));
        const QString second = session->verifiedMedia()->path;

        QVERIFY(!QFile::exists(first));
        QVERIFY(QFile::exists(second));
        QVERIFY(QFileInfo(first).dir() != QFileInfo(second).dir());
        QCOMPARE(unlockDirectories().size(), 2);
        QCOMPARE(filesIn(unlockDirectories()), QStringList{second});
    }

    // Saving without verified media is refused both before any unlock and after one that failed.
    void savingNeedsVerifiedMedia_data() {
        QTest::addColumn<QString>("typed"); // empty: no unlock at all
        QTest::newRow("before any unlock") << QString();
        QTest::newRow("after a failed unlock") << QStringLiteral("wrong");
    }
    void savingNeedsVerifiedMedia() {
        QFETCH(QString, typed);
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        if (!typed.isEmpty())
            await(session->unlock(typed));
        const QList<ProofCheckResult> checks = session->checks();
        const std::optional<QString> error = session->error();
        Notifications notifications(*session);

        const QString destination = m_packages->filePath(QStringLiteral("saved.jpg"));
        const Settled<void> save = settle(session->saveVerifiedMedia(destination));
        // The refusal arrives as std::logic_error with a fixed message. Nothing is written, and
        // the session neither notifies nor changes.
        const std::optional<std::logic_error> refused = save.failureAs<std::logic_error>();
        QVERIFY(refused);
        QCOMPARE(QString::fromUtf8(refused->what()),
                 QStringLiteral("Unlock a package before saving media."));
        QVERIFY(!QFile::exists(destination));
        QCOMPARE(notifications.seen.size(), 0);
        QCOMPARE(session->checks(), checks);
        QCOMPARE(session->error(), error);
    }

    // Each save copies the verified file. The session's own copy stays, no notification is sent
    // and the checks are kept.
    void savingTwiceGivesTwoCopies() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password));
        const QList<ProofCheckResult> checks = session->checks();
        const QString verified = session->verifiedMedia()->path;
        const QString first = m_packages->filePath(QStringLiteral("first.jpg"));
        const QString second =
            writePackage(QStringLiteral("second.jpg"), QByteArray(100000, 'x')); // replaced
        Notifications notifications(*session);

        await(session->saveVerifiedMedia(first));
        // The second destination already held 100000 bytes and ends up holding exactly the media,
        // so a save overwrites and truncates.
        await(session->saveVerifiedMedia(second));
        QCOMPARE(readFileOrDie(first), harbourMedia());
        QCOMPARE(readFileOrDie(second), harbourMedia());
        QCOMPARE(readFileOrDie(verified), harbourMedia());
        QCOMPARE(notifications.seen.size(), 0);
        QCOMPARE(session->checks(), checks);
        QVERIFY(!session->busy());
    }

    // A copy into a missing directory rejects with std::runtime_error and leaves the verified
    // media and its file in place.
    void aFailedCopyReachesTheCaller() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password));
        const Settled<void> save = settle(
            session->saveVerifiedMedia(m_packages->filePath(QStringLiteral("no/such/dir/a.jpg"))));
        QVERIFY(save.failureAs<std::runtime_error>());
        QVERIFY(session->verifiedMedia());
        QVERIFY(QFile::exists(session->verifiedMedia()->path));
    }

    // Interleaved operations: only the latest open or unlock publishes.

    void anOvertakenOpenPublishesNothing() {
        auto session = newSession();
        const SealedV1 slow = seal(Kind::signedMatch);
        const QString fifo = makeFifo();
        Notifications notifications(*session);
        // The first open reads from an empty pipe and stays parked there, while the second open,
        // on a normal file, runs to its end.
        auto first = launch(session->openPackage(fifo));
        QTRY_VERIFY(session->busy());
        const QString secondPath = packageOf(Kind::noRecord, QStringLiteral("b.qvnproof"));
        await(session->openPackage(secondPath));
        QCOMPARE(session->preview()->sourcePath, std::optional(secondPath));
        QVERIFY(!session->busy());
        const qsizetype seenBefore = notifications.seen.size();

        // Releasing the first open lets it finish without failing, but it changes neither the
        // preview nor the checks and sends no notification.
        QVERIFY(feedFifo(fifo, headAndMeta(slow.bytes)));
        QTRY_VERIFY(first->done);
        QVERIFY(!first->failed());
        QCOMPARE(session->preview()->sourcePath, std::optional(secondPath));
        QCOMPARE(session->checks(), ProofCheckLines::initialLines());
        QCOMPARE(notifications.seen.size(), seenBefore);
    }

    // Two opens are parked at two pipes. When the earlier one finishes, the session is still busy
    // and shows no preview, because the later one has not ended.
    void busyLastsUntilTheLatestOperationEnds() {
        auto session = newSession();
        const QString earlierFifo = makeFifo();
        const QString laterFifo = makeFifo();
        Notifications notifications(*session);
        auto earlier = launch(session->openPackage(earlierFifo));
        auto later = launch(session->openPackage(laterFifo));

        QVERIFY(feedFifo(earlierFifo, headAndMeta(seal(Kind::noRecord).bytes)));
        QTRY_VERIFY(earlier->done);
        QVERIFY(!earlier->failed());
        QVERIFY(session->busy());
        QVERIFY(!session->preview());
        QVERIFY(!later->done);

        QVERIFY(feedFifo(laterFifo, headAndMeta(seal(Kind::signedMatch).bytes)));
        QTRY_VERIFY(later->done);
        QVERIFY(!session->busy());
        QCOMPARE(session->preview()->sourcePath, std::optional(laterFifo));
        // Each start announces busy, hence two trues, and only the end of the latest operation
        // announces false.
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, true, false}));
    }

    void anOvertakenUnlockLeavesNothing() {
        const auto gate = std::make_shared<GatedHandler>();
        const auto release = qScopeGuard([gate] { gate->open(); }); // also when the test fails
        auto session = gatedSession(gate);
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        // The unlock parks at the gate after its key is derived; a new open then replaces the
        // package underneath it.
        auto unlock = launch(session->unlock(password));
        QTRY_COMPARE(gate->waiting(), 1);
        const QString otherPath = packageOf(Kind::noRecord, QStringLiteral("other.qvnproof"));
        await(session->openPackage(otherPath));
        Notifications notifications(*session);

        gate->open(); // the unlock now runs to its end
        QTRY_VERIFY(unlock->done);
        QVERIFY2(!unlock->failed(), qPrintable(unlock->failureText()));
        // The overtaken unlock did decrypt once, yet it published nothing: no notification, no
        // media, no error, and its directory holds no file.
        QCOMPARE(gate->passed(), 1);
        QCOMPARE(notifications.seen.size(), 0);
        QVERIFY(!session->busy());
        QVERIFY(!session->verifiedMedia());
        QCOMPARE(session->preview()->sourcePath, std::optional(otherPath));
        QCOMPARE(session->checks(), ProofCheckLines::initialLines());
        QCOMPARE(session->error(), std::optional<QString>());
        QCOMPARE(unlockDirectories().size(), 1);
        QCOMPARE(filesIn(unlockDirectories()), QStringList());
    }

    // Cancellation.

    void aCancelledUnlockRestoresTheStateBeforeIt() {
        const auto gate = std::make_shared<GatedHandler>();
        const auto release = qScopeGuard([gate] { gate->open(); }); // also when the test fails
        auto session = gatedSession(gate);
        const QString path = packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"));
        await(session->openPackage(path));
        // Setup: with the gate open, a wrong password gives the not-unlocked state with a password
        // error. The gate is then closed again so the next unlock parks.
        gate->open();
        await(session->unlock(QStringLiteral("wrong")));
        QCOMPARE(session->checks(), ProofCheckLines::notUnlockedLines());
        gate->close();

        Notifications notifications(*session);
        auto unlock = launch(session->unlock(password));
        QTRY_COMPARE(gate->waiting(), 1);
        // While the unlock is parked, the session is busy and the earlier error is already
        // cleared.
        QVERIFY(session->busy());
        QCOMPARE(session->error(), std::optional<QString>());
        session->cancelUnlock();
        // The gate opens only after the cancel, so the worker finishes after it.
        gate->open();
        QTRY_VERIFY(unlock->done);

        // The cancelled unlock resolves without failure and restores the state from before it: the
        // not-unlocked lines, the password error, the same package, no media and no files.
        QVERIFY2(!unlock->failed(), qPrintable(unlock->failureText()));
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, false}));
        QCOMPARE(session->checks(), ProofCheckLines::notUnlockedLines());
        QCOMPARE(session->error(), std::optional(PasswordError::text()));
        QCOMPARE(session->preview()->sourcePath, std::optional(path));
        QVERIFY(!session->verifiedMedia());
        QCOMPARE(filesIn(unlockDirectories()), QStringList());
        // The next unlock runs normally.
        await(session->unlock(password));
        QCOMPARE(session->checks().first(), fileConfirmed());
    }

    // A cancel with no unlock running leaves nothing behind that would stop a later unlock.
    void cancellingWithoutAnUnlockDoesNothing() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        session->cancelUnlock();
        await(session->unlock(password));
        QCOMPARE(session->checks().first(), fileConfirmed());
    }

    void progressIsReportedWhileAVersion2UnlockRuns() {
        V2SealOptions options;
        options.plainChunkBytes = 1024;
        // 1024-byte chunks over 300 × 1024 + 17 = 307217 bytes make 301 chunks, 300 full and one
        // of 17 bytes, so one report per chunk would exceed the limit of 110 below.
        const QByteArray media = generatedMedia(300 * 1024 + 17, options.plainChunkBytes);
        auto session = newSession();
        await(session->openPackage(
            writePackage(QStringLiteral("clip.qvnproof"), sealV2(media, options).bytes)));
        QList<std::pair<qint64, qint64>> reports;
        // Records the progress pair at each progressChanged signal.
        connect(session.get(), &ViewerSession::progressChanged, this, [&] {
            reports.append({session->progressDone(), session->progressTotal()});
        });

        await(session->unlock(options.password));
        QVERIFY2(session->verifiedMedia(), qPrintable(session->error().value_or(QString())));
        // After the unlock, the progress pair is reset to zero.
        QCOMPARE(session->progressDone(), 0);
        QCOMPARE(session->progressTotal(), 0);
        QVERIFY(reports.size() >= 2);
        // At most about one report per percent, and the last one says done before the reset.
        QVERIFY2(reports.size() <= 110, qPrintable(QString::number(reports.size())));
        // The last report is that reset, and the one before it is 307217 of 307217.
        QCOMPARE(reports.last(), (std::pair<qint64, qint64>(0, 0)));
        QCOMPARE(reports.at(reports.size() - 2),
                 (std::pair<qint64, qint64>(media.size(), media.size())));
    }

    // A wrong password leaves one empty directory and the right one adds a second holding the
    // file. Cleanup at quit, which is not awaited, deletes the file and both directories by the
    // time it returns.
    void cleanUpAtQuitLeavesNoMediaBehind() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(QStringLiteral("wrong"))); // leaves an empty directory
        await(session->unlock(password));
        const QString verified = session->verifiedMedia()->path;
        QCOMPARE(unlockDirectories().size(), 2);

        session->cleanUpAtQuit();
        QVERIFY(!session->verifiedMedia());
        QVERIFY(!QFile::exists(verified));
        QCOMPARE(unlockDirectories(), QStringList());
    }

    // Packages written by another implementation, through the session.

    void goldenPackages_data() {
        // Cases come from cases.json in the golden directory. Each entry names its package file,
        // which also names the row.
        QTest::addColumn<QJsonObject>("goldenCase");
        const QJsonObject cases =
            QJsonDocument::fromJson(
                readFileOrDie(QDir(goldenDir()).filePath(QStringLiteral("cases.json"))))
                .object();
        for (const QJsonValue entry : cases.value(QStringLiteral("cases")).toArray()) {
            const QJsonObject goldenCase = entry.toObject();
            QTest::newRow(goldenCase.value(QStringLiteral("file")).toString().toUtf8().constData())
                << goldenCase;
        }
    }
    void goldenPackages() {
        QFETCH(QJsonObject, goldenCase);
        auto session = newSession();
        await(session->openPackage(
            QDir(goldenDir()).filePath(goldenCase.value(QStringLiteral("file")).toString())));
        // Every golden package must open to a preview before it is unlocked with the case's
        // password.
        QVERIFY(session->preview());
        await(session->unlock(goldenCase.value(QStringLiteral("password")).toString()));

        QStringList expected;
        // Each expected check is joined as "name | status | detail", the same form that is built
        // from the session's lines.
        for (const QJsonValue line : goldenCase.value(QStringLiteral("checks")).toArray()) {
            const QJsonObject o = line.toObject();
            expected << o.value(QStringLiteral("name")).toString() + " | " +
                            o.value(QStringLiteral("status")).toString() + " | " +
                            o.value(QStringLiteral("detail")).toString();
        }
        QStringList actual;
        for (const ProofCheckResult &line : session->checks())
            actual << line.name() + " | " + line.statusName() + " | " + line.detail;
        QCOMPARE(actual, expected);
        // Only a JSON null means no error. An absent "error" key gives an undefined value, which
        // is not null, and so expects an empty error text.
        const QJsonValue error = goldenCase.value(QStringLiteral("error"));
        QCOMPARE(session->error(),
                 error.isNull() ? std::optional<QString>() : std::optional(error.toString()));
        // The screen the whole session maps to must match the case's screen name after the
        // "ViewerScreen." prefix.
        QCOMPARE(toString(viewerScreenFor(*session)),
                 QStringLiteral("ViewerScreen.") +
                     goldenCase.value(QStringLiteral("screen")).toString());
        // The save name is checked only for cases that list one, and those cases must have
        // verified media.
        if (goldenCase.contains(QStringLiteral("downloadName"))) {
            QVERIFY(session->verifiedMedia());
            QCOMPARE(session->verifiedMedia()->downloadName,
                     goldenCase.value(QStringLiteral("downloadName")).toString());
        }
    }
};

QTEST_GUILESS_MAIN(TestViewerSession)
#include "tst_viewer_session.moc"
