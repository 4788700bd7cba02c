// The verified media file of a session: where it lives, when it goes, and its saved copies.

#include "viewer_session_fixture.h"

#include <cstdio>

#include <sys/stat.h>

#include "support/coro_wait.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"

#include <QFileInfo>

#include <stdexcept>

using namespace qvn;
using namespace qvn::test;

namespace {

// Short name for the staging that avoids a name where the kernel allows.
constexpr PrivateFile::Staging unnamed = PrivateFile::Staging::unnamedWherePossible;

MediaOutput privateFile(PrivateFile::Staging staging) {
    // Asks for a private file with no target path, staged as given.
    return {MediaOutput::Kind::privateFile, QString(), staging};
}

void addStagings() {
    QTest::addColumn<PrivateFile::Staging>("staging");
    // The test functions with _data slots call this to run once with each staging.
    QTest::newRow("unnamed") << unnamed;
    QTest::newRow("named") << PrivateFile::Staging::named;
}

} // namespace

class TestViewerSessionFiles : public ViewerSessionTestCase {
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }
    void cleanup() { cleanUpTest(); }

    void openingDeletesTheVerifiedFile_data() { addStagings(); }
    void openingDeletesTheVerifiedFile() {
        QFETCH(PrivateFile::Staging, staging);
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password, privateFile(staging)));
        const QString path = session->verifiedMedia()->path;
        // Taken while the file exists, so a later identity that differs shows the file is gone or
        // replaced.
        const auto verified = fileIdentity(path);
        QVERIFY(verified);
        // An unnamed staging leaves no entry in the unlock directory; a named one leaves exactly
        // one.
        QCOMPARE(filesIn(unlockDirectories()).size(), staging == unnamed ? 0 : 1);

        await(session->openPackage(packageOf(Kind::noRecord, QStringLiteral("b.qvnproof"))));
        QVERIFY(!session->verifiedMedia());
        // The media facts' reader, stopped, lets go of its copy as it ends.
        QTRY_VERIFY(fileIdentity(path) != verified);
        // The directory stays, empty.
        QCOMPARE(unlockDirectories().size(), 1);
        QCOMPARE(filesIn(unlockDirectories()), QStringList());
    }

    // A check that keeps nothing writes no plaintext at all; a copy asked for
    // is staged beside its place (without a name where the kernel allows),
    // private until it is put there, and then readable as the umask allows.
    void mediaOutputs_data() {
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<PrivateFile::Staging>("staging");
        // The staging is unused here, because nothing is kept.
        QTest::newRow("nowhere") << false << unnamed;
        QTest::newRow("a file") << true << unnamed;
        QTest::newRow("a file staged under a name") << true << PrivateFile::Staging::named;
    }
    void mediaOutputs() {
        QFETCH(bool, toFile);
        QFETCH(PrivateFile::Staging, staging);
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        // Saves go under the test's temporary root, in a directory separate from the packages.
        QTemporaryDir saves(m_tempRoot->filePath(QStringLiteral("saves")));
        const QString target = saves.filePath(QStringLiteral("copy.jpg"));
        const MediaOutput output = toFile ? MediaOutput{MediaOutput::Kind::file, target, staging}
                                          : MediaOutput{MediaOutput::Kind::nowhere, QString()};
        await(session->unlock(password, output));

        QCOMPARE(session->verdict(), ProofVerdict::match);
        QCOMPARE(session->verifiedMedia()->mediaSha256, sha256Hex(harbourMedia()));
        // Neither a copy to a file nor keeping nothing creates an unlock directory.
        QVERIFY(unlockDirectories().isEmpty());
        // The unlock only stages the copy; the target itself does not exist yet.
        QVERIFY(!QFile::exists(target));
        const QStringList staged = QDir(saves.path()).entryList(QDir::Files | QDir::Hidden);
        // Only a named staging leaves a staged entry beside the target, and it is private (0600).
        QCOMPARE(staged.size(), toFile && staging == PrivateFile::Staging::named ? 1 : 0);
        for (const QString &name : staged)
            QCOMPARE(test::fileModeOf(saves.filePath(name)), 0600);
        if (!toFile) {
            QCOMPARE(session->verifiedMedia()->path, QString());
            return;
        }
        QCOMPARE(readFileOrDie(session->verifiedMedia()->path), harbourMedia());
        await(session->saveVerifiedMedia(target));
        QCOMPARE(readFileOrDie(target), harbourMedia());
        // umask can only be read by setting it, so it is set to 0 and then put back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // The placed file takes 0666 minus the umask; for example, umask 022 gives 0644.
        QCOMPARE(test::fileModeOf(target), int(0666 & ~mask));
        // After the save, the staged entry is gone and only the target remains.
        QCOMPARE(QDir(saves.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("copy.jpg")});
        // In place it is the user's file: discarding the media leaves it.
        await(session->discardVerified());
        QCOMPARE(readFileOrDie(target), harbourMedia());
    }

    // What is saved and shown after a match is what was verified: read from
    // the descriptor kept since, never again by a name. Where the media has a
    // name, replacing or removing it changes nothing; where it has none, a
    // file planted under today's name changes nothing either.
    void whatIsSavedIsWhatWasVerified_data() { addStagings(); }
    void whatIsSavedIsWhatWasVerified() {
        QFETCH(PrivateFile::Staging, staging);
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password, privateFile(staging)));
        QCOMPARE(session->verdict(), ProofVerdict::match);
        // value(0) gives an empty string if no unlock directory exists.
        const QString directory = unlockDirectories().value(0);
        const QStringList names = filesIn({directory});
        QCOMPARE(names.size(), staging == unnamed ? 0 : 1);
        // With an unnamed staging there is no entry, so the planted file goes under a made-up name
        // in that directory.
        const QString name =
            names.value(0, QDir(directory).filePath(QStringLiteral("verified-1.bin")));

        const QString planted = writePackage(QStringLiteral("planted"), "not what was verified");
        // rename puts the planted file under the name in one step, replacing whatever stood there.
        QCOMPARE(
            ::rename(QFile::encodeName(planted).constData(), QFile::encodeName(name).constData()),
            0);
        // Both reading and saving still give the verified bytes, not the planted ones.
        QCOMPARE(readFileOrDie(session->verifiedMedia()->path), harbourMedia());
        const QString first = m_packages->filePath(QStringLiteral("first.jpg"));
        await(session->saveVerifiedMedia(first));
        QCOMPARE(readFileOrDie(first), harbourMedia());

        // Removing the name entirely must not matter either.
        QVERIFY(QFile::remove(name));
        const QString second = m_packages->filePath(QStringLiteral("second.jpg"));
        await(session->saveVerifiedMedia(second));
        QCOMPARE(readFileOrDie(second), harbourMedia());
        QCOMPARE(readFileOrDie(session->verifiedMedia()->path), harbourMedia());
    }

    void discardingAFileAlreadyGoneIsNoFailure() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        // Named staging, so that there is a file to remove before discarding.
        await(session->unlock(password, privateFile(PrivateFile::Staging::named)));
        const QStringList names = filesIn(unlockDirectories());
        QCOMPARE(names.size(), 1);
        QVERIFY(QFile::remove(names.first()));
        await(session->discardVerified());
        QVERIFY(!session->verifiedMedia());
    }

    void aSecondUnlockReplacesTheFirstFile_data() { addStagings(); }
    void aSecondUnlockReplacesTheFirstFile() {
        QFETCH(PrivateFile::Staging, staging);
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        await(session->unlock(password, privateFile(staging)));
        const QString first = session->verifiedMedia()->path;
        // The identity of the first file, so its removal can be detected even if its path were
        // reused.
        const auto firstFile = fileIdentity(first);
        QVERIFY(firstFile);
        const QStringList firstNames = filesIn(unlockDirectories());
        await(session->unlock(password, privateFile(staging)));
        const QString second = session->verifiedMedia()->path;

        // Never the path of the first: a picture shown by its path is this one.
        QVERIFY(first != second);
        // The media facts' reader lets go of its copy of the first as it stops.
        QTRY_VERIFY(fileIdentity(first) != firstFile);
        QCOMPARE(readFileOrDie(second), harbourMedia());
        const QStringList directories = unlockDirectories();
        // Each unlock gets its own directory: two unlocks, two directories.
        QCOMPARE(directories.size(), 2);
        const QStringList names = filesIn(directories);
        QCOMPARE(names.size(), staging == unnamed ? 0 : 1);
        // No name of the second unlock reuses one of the first.
        for (const QString &name : names)
            QVERIFY(!firstNames.contains(name));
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
        // Checks and error are snapshotted so the refused save can be shown to leave them
        // unchanged.
        const QList<ProofCheckResult> checks = session->checks();
        const std::optional<QString> error = session->error();
        Notifications notifications(*session);

        const QString destination = m_packages->filePath(QStringLiteral("saved.jpg"));
        // settle collects the outcome of the save, failure included, so it can be inspected.
        const Settled<void> save = settle(session->saveVerifiedMedia(destination));
        // The refusal must be a std::logic_error with exactly this message.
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
        // The second destination already exists with 100000 bytes; saving must replace all of it.
        const QString second =
            writePackage(QStringLiteral("second.jpg"), QByteArray(100000, 'x')); // replaced
        Notifications notifications(*session);

        await(session->saveVerifiedMedia(first));
        await(session->saveVerifiedMedia(second));
        QCOMPARE(readFileOrDie(first), harbourMedia());
        QCOMPARE(readFileOrDie(second), harbourMedia());
        // Saving copies from the verified media and leaves it in place.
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
        // link.jpg points at victim, so a save that followed the link would overwrite victim.
        QVERIFY(QFile::link(victim, link));
        const QString pipe = m_packages->filePath(QStringLiteral("pipe.jpg"));
        // mkfifo returns 0 on success, so the named pipe is in place.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &destination : {link, pipe, package}) {
            // Each destination must be refused with a FileSystemError whose message starts with
            // "cannot save to". QVERIFY2 names the destination that failed.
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
        // The wrong unlock leaves its directory, so there are two directories before quitting.
        await(session->unlock(QStringLiteral("wrong"))); // leaves an empty directory
        await(session->unlock(password));
        const QString path = session->verifiedMedia()->path;
        const auto verified = fileIdentity(path);
        QCOMPARE(unlockDirectories().size(), 2);

        // cleanUpAtQuit is called, not awaited: the media is gone as soon as it returns.
        session->cleanUpAtQuit();
        QVERIFY(!session->verifiedMedia());
        // The worker's finished future held a copy of the result until now, and
        // the media facts' reader, stopped, lets go of its copy as it ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(fileIdentity(path) != verified);
        // Every unlock directory, the empty one included, is removed at quit.
        QCOMPARE(unlockDirectories(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestViewerSessionFiles)
#include "tst_viewer_session_files.moc"
