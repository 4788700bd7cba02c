// The verified media file of a session: where it lives, when it goes, and its saved copies.

#include "viewer_session_fixture.h"

#include <sys/stat.h>

#include "support/coro_wait.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"

#include <QFileInfo>

#include <stdexcept>

using namespace qvn;
using namespace qvn::test;

class TestViewerSessionFiles : public ViewerSessionTestCase {
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }
    void cleanup() { cleanUpTest(); }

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

    // A check that keeps nothing writes no plaintext at all; a copy asked for
    // goes straight to its place, readable as the umask allows.
    void mediaOutputs_data() {
        QTest::addColumn<bool>("toFile");
        QTest::newRow("nowhere") << false;
        QTest::newRow("a file") << true;
    }
    void mediaOutputs() {
        QFETCH(bool, toFile);
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        const QString target = m_packages->filePath(QStringLiteral("copy.jpg"));
        const MediaOutput output = toFile ? MediaOutput{MediaOutput::Kind::file, target}
                                          : MediaOutput{MediaOutput::Kind::nowhere, QString()};
        await(session->unlock(password, output));

        QCOMPARE(session->verdict(), ProofVerdict::match);
        QCOMPARE(session->verifiedMedia()->mediaSha256, sha256Hex(harbourMedia()));
        QCOMPARE(session->verifiedMedia()->path, toFile ? target : QString());
        QVERIFY(unlockDirectories().isEmpty());
        QCOMPARE(QFile::exists(target), toFile);
        if (toFile) {
            QCOMPARE(readFileOrDie(target), harbourMedia());
            const mode_t mask = ::umask(0);
            ::umask(mask);
            QCOMPARE(test::fileModeOf(target), int(0666 & ~mask));
        }
        await(session->discardVerified());
        QVERIFY(!QFile::exists(target));
    }

    void discardingAFileAlreadyGoneIsNoFailure() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password));
        QVERIFY(QFile::remove(session->verifiedMedia()->path));
        await(session->discardVerified());
        QVERIFY(!session->verifiedMedia());
    }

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
        const std::optional<std::logic_error> refused = save.failureAs<std::logic_error>();
        QVERIFY(refused);
        QCOMPARE(QString::fromUtf8(refused->what()),
                 QStringLiteral("Unlock a package before saving media."));
        QVERIFY(!QFile::exists(destination));
        QCOMPARE(notifications.seen.size(), 0);
        QCOMPARE(session->checks(), checks);
        QCOMPARE(session->error(), error);
    }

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
        await(session->saveVerifiedMedia(second));
        QCOMPARE(readFileOrDie(first), harbourMedia());
        QCOMPARE(readFileOrDie(second), harbourMedia());
        QCOMPARE(readFileOrDie(verified), harbourMedia());
        QCOMPARE(notifications.seen.size(), 0);
        QCOMPARE(session->checks(), checks);
        QVERIFY(!session->busy());
    }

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

    // A planted link, a named pipe and the open package are refused; what
    // stands there is left as it was.
    void aSaveNeverReplacesALinkASpecialFileOrThePackage() {
        auto session = newSession();
        const QString package = packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"));
        await(session->openPackage(package));
        await(session->unlock(password));
        const QByteArray packageBytes = readFileOrDie(package);
        const QString victim = writePackage(QStringLiteral("victim"), "keep");
        const QString link = m_packages->filePath(QStringLiteral("link.jpg"));
        QVERIFY(QFile::link(victim, link));
        const QString pipe = m_packages->filePath(QStringLiteral("pipe.jpg"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &destination : {link, pipe, package}) {
            const Settled<void> save = settle(session->saveVerifiedMedia(destination));
            const auto refused = save.failureAs<FileSystemError>();
            QVERIFY2(refused && refused->message().startsWith(u"cannot save to"),
                     qPrintable(destination));
        }
        QCOMPARE(readFileOrDie(victim), QByteArray("keep"));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
        QCOMPARE(readFileOrDie(package), packageBytes);
    }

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
};

QTEST_GUILESS_MAIN(TestViewerSessionFiles)
#include "tst_viewer_session_files.moc"
