// What an open or an unlock leaves in the session, for each way it can end.

#include "viewer_session_fixture.h"

#include "support/coro_wait.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"
#include "verifier/base/errors.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace qvn;
using namespace qvn::test;

namespace {

// The File line expected when the media decrypts but its SHA-256 differs from the manifest's
// media_sha256, as in Kind::manifestNamesOther, whose manifest names the hash of "other media".
ProofCheckResult fileNotSignedManifest() {
    return {CheckKind::file, CheckStatus::failed,
            QStringLiteral("Decrypted media does not match the signed manifest.")};
}
// The detail names the owner address in lower case, the same spelling the fixture's signed records
// carry.
ProofCheckResult signatureConfirmed() {
    return {CheckKind::signature, CheckStatus::confirmed,
            QStringLiteral("Signature recovers to %1.").arg(testOwnerAddress().toLower())};
}
// Expected for Kind::noRecord, which seals no proof record;
// recordSignatureIsCheckedAsThePackageOpens expects the same detail text at open time.
ProofCheckResult signatureAbsent() {
    return {CheckKind::signature, CheckStatus::absent,
            QStringLiteral("This package has no owner signature.")};
}

} // namespace

// Lets RecordSignatureState serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(qvn::RecordSignatureState)

class TestViewerSessionOutcomes : public ViewerSessionTestCase {
    Q_OBJECT

private slots:
    // Runs once, before any test: TMPDIR is pointed at a directory of this run, so
    // unlockDirectories() sees only what these tests create.
    void initTestCase() { setUpRun(); }
    // Runs after every data row, so each row of unlockOutcomes starts with no unlock directory and
    // can expect exactly one afterwards.
    void cleanup() { cleanUpTest(); }

    void startsEmpty() {
        const auto session = buildViewerSession(m_restorer);
        // The session keeps the shared restorer it was built with, not a copy.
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
    // after an integrity failure): a failed open must not keep that verdict.
    void openOutcomes_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at the path
        QTest::addColumn<QString>("outcome");  // "opened", "format" or "failure"
        QTest::addColumn<QString>("error");    // for "failure", how the error begins

        // A valid package with no proof record, so the open succeeds without any signature to
        // check.
        QTest::newRow("valid package")
            << seal(Kind::noRecord).bytes << QStringLiteral("opened") << QString();
        // Eight readable bytes that are not the expected magic: the open resolves but reports a
        // format error.
        QTest::newRow("not a package")
            << headerBytes("NOTAPKG!", 1, 0) << QStringLiteral("format")
            << QStringLiteral("Not a QuorvaneCam proof package (missing QVNPROOF header).");
        // Three bytes, fewer than a full header.
        QTest::newRow("short file") << QByteArray("QVN") << QStringLiteral("format")
                                    << QStringLiteral("Proof package header is truncated.");
        // Only the start of this message is compared, after %1 is filled with the path, because
        // the text goes on past it.
        QTest::newRow("missing file")
            << QByteArray() << QStringLiteral("failure")
            << QStringLiteral("Cannot open %1: No such file or directory. Check that the package "
                              "is still there");
        // "/" is never written to disk: openOutcomes takes it to mean the packages folder itself.
        QTest::newRow("folder") << QByteArray("/") << QStringLiteral("failure")
                                << QStringLiteral("Cannot open %1: not a regular file.");
        // A version-1 container whose media.mime holds the number 5 instead of a string; the error
        // quotes the field's name.
        QJsonObject meta = sampleMeta();
        QJsonObject media = meta.value(QStringLiteral("media")).toObject();
        media.insert(QStringLiteral("mime"), 5);
        meta.insert(QStringLiteral("media"), media);
        QTest::newRow("meta value of the wrong kind")
            << containerBytes(1, meta) << QStringLiteral("format")
            << QStringLiteral("This package is malformed: its “mime” value cannot be read. Ask "
                              "the sender for a new copy.");
    }
    void openOutcomes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QFETCH(QString, error);

        // First brings the session to a changed verdict, with checks, an error and verified media,
        // so each row proves that a new open clears all of it.
        auto session = newSession();
        await(session->openPackage(
            packageOf(Kind::mediaReplaced, QStringLiteral("earlier.qvnproof"))));
        await(session->unlock(password));
        QCOMPARE(session->verdict(), ProofVerdict::changed);

        QString path;
        if (bytes.isEmpty())
            path = m_packages->filePath(QStringLiteral("absent.qvnproof"));
        else if (bytes == "/")
            path = m_packages->path();
        else
            path = writePackage(QStringLiteral("next.qvnproof"), bytes);
        // Attached only after the earlier open and unlock, so it records this open alone.
        Notifications notifications(*session);
        // settle keeps a failed future as a value, so the test can inspect both succeeding and
        // failing opens.
        const Settled<void> open = settle(session->openPackage(path));

        // Exactly two notifications: busy going on, then off.
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, false}));
        // The old error is gone as soon as the session turns busy.
        QCOMPARE(notifications.seen.first().error, std::optional<QString>());
        QVERIFY(!session->busy());
        QVERIFY(!session->verifiedMedia());
        if (outcome == QLatin1String("opened")) {
            QVERIFY(!open.failed());
            QCOMPARE(session->preview()->fingerprint, sha256Hex(harbourMedia()));
            QCOMPARE(session->preview()->sourcePath, std::optional(path));
            QCOMPARE(session->checks(), ProofCheckLines::initialLines());
            QCOMPARE(session->error(), std::optional<QString>());
        } else if (outcome == QLatin1String("format")) {
            // A format problem does not fail the open; it shows only through error() and the
            // notFound verdict.
            QVERIFY(!open.failed());
            QVERIFY(!session->preview());
            QVERIFY(!session->recordSignature());
            QCOMPARE(session->checks(), QList<ProofCheckResult>());
            QCOMPARE(session->error(), std::optional(error));
            QCOMPARE(session->verdict(), ProofVerdict::notFound);
        } else {
            // A file-system problem both fails the future with FileSystemError and sets the error
            // and its kind.
            QVERIFY(open.failureAs<FileSystemError>());
            QVERIFY(!session->preview());
            QVERIFY(!session->recordSignature());
            QCOMPARE(session->checks(), QList<ProofCheckResult>());
            QVERIFY2(session->error().value_or(QString()).startsWith(error.arg(path)),
                     qPrintable(session->error().value_or(QString())));
            QCOMPARE(session->errorKind(), std::optional(PackageError::Kind::fileSystem));
            QCOMPARE(session->verdict(), ProofVerdict::notFound);
        }
    }

    // The Signature check needs no password: it runs as the package opens, and
    // the record details follow it, while the check lines still wait for the
    // unlock.
    void recordSignatureIsCheckedAsThePackageOpens_data() {
        // For instance "v2-other-signer.qvnproof" ends in .qvnproof and is read from goldenDir();
        // "noRecord" and "signedMatch" are sealed here.
        QTest::addColumn<QString>("package"); // a Kind's name, or a golden package
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<RecordSignatureState>("state");
        QTest::newRow("signed by the owner")
            << "signedMatch"
            << "confirmed"
            << QStringLiteral("Signature recovers to %1.").arg(testOwnerAddress().toLower())
            << RecordSignatureState::signedByOwner;
        // A package from another writer whose signature recovers to some other key than the
        // manifest's owner.
        QTest::newRow("signed by another key")
            << "v2-other-signer.qvnproof"
            << "failed"
            << "Owner signature does not recover to the manifest owner address."
            << RecordSignatureState::signatureFailed;
        QTest::newRow("no record")
            << "noRecord"
            << "absent"
            << "This package has no owner signature." << RecordSignatureState::noRecord;
    }
    void recordSignatureIsCheckedAsThePackageOpens() {
        QFETCH(QString, package);
        QFETCH(QString, status);
        QFETCH(QString, detail);
        QFETCH(RecordSignatureState, state);
        auto session = newSession();
        QVERIFY(!session->recordSignature());
        QVERIFY(!session->recordDetails());
        const QString path =
            package.endsWith(QLatin1String(".qvnproof"))
                ? QDir(goldenDir()).filePath(package)
                : packageOf(package == QLatin1String("noRecord") ? Kind::noRecord
                                                                 : Kind::signedMatch,
                            QStringLiteral("a.qvnproof"));
        // Only opened, never unlocked: the signature result must already be there.
        await(session->openPackage(path));

        QVERIFY(session->recordSignature());
        QCOMPARE(session->recordSignature()->kind, CheckKind::signature);
        QCOMPARE(session->recordSignature()->statusName(), status);
        QCOMPARE(session->recordSignature()->detail, detail);
        // The check lines still show their initial state even though the signature is known.
        QCOMPARE(session->checks(), ProofCheckLines::initialLines());
        const std::optional<RecordDetails> details = session->recordDetails();
        QVERIFY(details);
        QCOMPARE(details->signatureState, state);
        QCOMPARE(details->signature, *session->recordSignature());
        // An entry counts as signed by the owner only when the signature covers it and the state
        // is signedByOwner, so no entry qualifies for a failed signature or a missing record.
        for (const RecordDetail &entry : details->entries)
            QCOMPARE(entry.signedByOwner,
                     entry.coveredBySignature && state == RecordSignatureState::signedByOwner);

        // clearForDone drops the signature result and the record details together.
        session->clearForDone();
        QVERIFY(!session->recordSignature());
        QVERIFY(!session->recordDetails());
    }

    void unlockOutcomes_data() {
        // Stored as int and cast back with Kind(kind) in unlockOutcomes.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("removePackage");
        QTest::addColumn<QList<ProofCheckResult>>("checks");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("verified");
        // Whether the unlock future itself fails, as opposed to only setting error().
        QTest::addColumn<bool>("fails");

        const auto publicRecord = ProofCheckLines::publicRecord();
        QTest::newRow("signed, matching")
            << int(Kind::signedMatch) << password << false
            << QList{fileConfirmed(), signatureConfirmed(), publicRecord}
            << std::optional<QString>() << true << false;
        QTest::newRow("no proof record") << int(Kind::noRecord) << password << false
                                         << QList{fileConfirmed(), signatureAbsent(), publicRecord}
                                         << std::optional<QString>() << true << false;
        // The File check fails, yet the media is still delivered and no error is set.
        QTest::newRow("manifest names other media")
            << int(Kind::manifestNamesOther) << password << false
            << QList{fileNotSignedManifest(), signatureConfirmed(), publicRecord}
            << std::optional<QString>() << true << false;
        // A wrong password leaves the not-unlocked lines and the password error, and the future
        // still succeeds.
        QTest::newRow("wrong password") << int(Kind::signedMatch) << QStringLiteral("correct horse")
                                        << false << ProofCheckLines::notUnlockedLines()
                                        << std::optional(PasswordError::text()) << false << false;
        // An empty password is handled exactly like a wrong one.
        QTest::newRow("empty password")
            << int(Kind::noRecord) << QString() << false << ProofCheckLines::notUnlockedLines()
            << std::optional(PasswordError::text()) << false << false;
        // The decrypted media fails the fingerprint check, so nothing is delivered, while the
        // signature line is still confirmed.
        QTest::newRow("media replaced")
            << int(Kind::mediaReplaced) << password << false
            << QList{ProofCheckLines::fileFingerprintMismatch(), signatureConfirmed(), publicRecord}
            << std::optional(IntegrityError::text()) << false << false;
        // A body error before decryption leaves the check lines in their initial state.
        QTest::newRow("malformed body")
            << int(Kind::malformedSalt) << password << false << ProofCheckLines::initialLines()
            << std::optional(QStringLiteral("Sealed backup KDF salt is malformed.")) << false
            << false;
        QTest::newRow("sealed title is a number")
            << int(Kind::numericTitle) << password << false << ProofCheckLines::initialLines()
            << std::optional(QStringLiteral("This package is malformed: its “title” value cannot "
                                            "be read. Ask the sender for a new copy."))
            << false << false;
        // The only row whose future fails: the file is removed between open and unlock, so the
        // unlock has to read it again.
        QTest::newRow("package gone")
            << int(Kind::signedMatch) << password << true << ProofCheckLines::initialLines()
            << std::optional(QStringLiteral("Cannot open %1: No such file or directory. Check "
                                            "that the package is still there and that you may "
                                            "read it, then open it again."))
            << false << true;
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
        // A copy taken before the unlock; the unlock must leave the preview's fingerprint and
        // source path as they were.
        const ProofPackagePreview preview = *session->preview();
        if (removePackage)
            QVERIFY(QFile::remove(path));

        Notifications notifications(*session);
        const Settled<void> unlock = settle(session->unlock(typed));

        QCOMPARE(unlock.failed(), fails);
        if (fails)
            QVERIFY2(unlock.failureAs<FileSystemError>(), qPrintable(unlock.failureText()));
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, false}));
        QCOMPARE(notifications.seen.first().error, std::optional<QString>());
        // Even in rows that end verified, the first notification carries no verified media: the
        // previous result is dropped before the work starts.
        QVERIFY(!notifications.seen.first().hasVerifiedMedia);
        QCOMPARE(session->checks(), checks);
        // Only the package-gone message holds %1; replace is a no-op on the others.
        if (error) // the failures that name the package's path
            error->replace(QLatin1String("%1"), path);
        QCOMPARE(session->error(), error);
        QCOMPARE(session->verifiedMedia().has_value(), verified);
        QCOMPARE(session->preview()->fingerprint, preview.fingerprint);
        QCOMPARE(session->preview()->sourcePath, preview.sourcePath);

        // One new private directory. The verified file in it has no name (a
        // run that dies leaves nothing): it is read through its descriptor.
        const QStringList directories = unlockDirectories();
        // Every row, failed ones included, leaves exactly one unlock directory, since cleanup()
        // removes them between rows.
        QCOMPARE(directories.size(), 1);
        QCOMPARE(test::fileModeOf(directories.first()), 0700);
        // filesIn skips the .lock file, so an empty list means the verified media has no name in
        // the directory.
        QCOMPARE(filesIn(directories), QStringList());
        if (verified) {
            const VerifiedProofMedia &media = *session->verifiedMedia();
            // The media is reached only through an open descriptor of this process.
            QVERIFY2(media.path.startsWith(u"/proc/self/fd/"), qPrintable(media.path));
            QCOMPARE(test::fileModeOf(media.path), 0600);
            QCOMPARE(readFileOrDie(media.path), harbourMedia());
            QCOMPARE(media.downloadName, QStringLiteral("harbour_at_dawn.jpg"));
        }
    }

    // An unlock with nothing open must change nothing at all.
    void unlockWithNothingOpenDoesNothing() {
        auto session = newSession();
        // After a format failure nothing is open either.
        await(session->openPackage(writePackage(QStringLiteral("bad.qvnproof"), "QVN")));
        const std::optional<QString> error = session->error();
        QVERIFY(error);
        Notifications notifications(*session);
        // Progress is spied on separately because Notifications records only changed.
        QSignalSpy progress(session.get(), &ViewerSession::progressChanged);

        await(session->unlock(password));
        QCOMPARE(notifications.seen.size(), 0);
        QCOMPARE(progress.size(), 0);
        QCOMPARE(session->error(), error);
        QVERIFY(session->checks().isEmpty());
        QVERIFY(!session->busy());
        // No unlock directory is created when there is nothing to unlock.
        QVERIFY(unlockDirectories().isEmpty());
    }

    // Packages written by another implementation, through the session.

    void goldenPackages_data() {
        // Each row carries the whole case object from cases.json.
        QTest::addColumn<QJsonObject>("goldenCase");
        const QJsonObject cases =
            QJsonDocument::fromJson(
                readFileOrDie(QDir(goldenDir()).filePath(QStringLiteral("cases.json"))))
                .object();
        for (const QJsonValue entry : cases.value(QStringLiteral("cases")).toArray()) {
            const QJsonObject goldenCase = entry.toObject();
            // The row is named after the case's file, so a failure names the golden package.
            QTest::newRow(goldenCase.value(QStringLiteral("file")).toString().toUtf8().constData())
                << goldenCase;
        }
    }
    void goldenPackages() {
        QFETCH(QJsonObject, goldenCase);
        auto session = newSession();
        await(session->openPackage(
            QDir(goldenDir()).filePath(goldenCase.value(QStringLiteral("file")).toString())));
        QVERIFY(session->preview());
        await(session->unlock(goldenCase.value(QStringLiteral("password")).toString()));

        // Expected lines are joined as "name | status | detail", the same shape the actual lines
        // are built in below, so the whole list compares in one QCOMPARE.
        QStringList expected;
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
        const QJsonValue error = goldenCase.value(QStringLiteral("error"));
        // A JSON null error means that no error is expected.
        QCOMPARE(session->error(),
                 error.isNull() ? std::optional<QString>() : std::optional(error.toString()));
        QCOMPARE(screenName(session->verdict()),
                 goldenCase.value(QStringLiteral("screen")).toString());
        // downloadName is checked only when the case gives one, and then verified media must
        // exist.
        if (goldenCase.contains(QStringLiteral("downloadName"))) {
            QVERIFY(session->verifiedMedia());
            QCOMPARE(session->verifiedMedia()->downloadName,
                     goldenCase.value(QStringLiteral("downloadName")).toString());
        }
    }
};

// Runs the tests with a core application only, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestViewerSessionOutcomes)
#include "tst_viewer_session_outcomes.moc"
