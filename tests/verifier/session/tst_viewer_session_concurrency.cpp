// Operations of a session that overlap, are cancelled, or report progress while they run.

#include "viewer_session_fixture.h"

#include "support/coro_wait.h"
#include "support/v2_package_sealer.h"
#include "verifier/base/errors.h"

#include <QScopeGuard>

#include <condition_variable>
#include <mutex>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens version-1 bodies like the default handler, but each opening first
// waits while the gate is closed (it starts closed).
class GatedHandler final : public ArchiveEncryptionHandler {
public:
    // Each call counts itself as waiting and then blocks until the gate is open. Once through, it
    // moves from m_waiting to m_passed. Decryption runs after the lock is released, so a slow
    // decrypt never holds up open(), close(), waiting() or passed(). The counters change in a
    // const method, which is why they are mutable.
    QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key) const override {
        {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            // The predicate form checks m_open again after every wake-up, so a spurious wake-up
            // cannot let a call through. wait releases the mutex while blocked, which lets open()
            // take it.
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
            ++m_passed;
        }
        return DefaultArchiveEncryptionHandler().decrypt(sealedBody, key);
    }
    // Wakes every blocked caller at once. The gate then stays open for later calls until close().
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Nothing is blocked on a closed gate, so there is no one to wake. close() only makes later
    // decrypt calls wait.
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    // Tests poll this, for example QTRY_COMPARE(gate->waiting(), 1), to know a decryption is
    // parked at the gate before they act.
    int waiting() const {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    int passed() const {
        std::lock_guard lock(m_mutex);
        return m_passed;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_open = false;
    mutable int m_waiting = 0;
    mutable int m_passed = 0;
};

} // namespace

class TestViewerSessionConcurrency : public ViewerSessionTestCase {
    Q_OBJECT

    // A session whose version-1 unlocks wait, key derived, until `gate` lets them on.
    std::unique_ptr<ViewerSession> gatedSession(const std::shared_ptr<GatedHandler> &gate) {
        // The gate is the restorer's encryption handler, so each version-1 body this session
        // decrypts goes through GatedHandler::decrypt.
        return buildViewerSession(std::make_shared<ProofPackageRestorer>(gate));
    }

private slots:
    // setUpRun runs once for the whole run; cleanUpTest runs after each test function.
    void initTestCase() { setUpRun(); }
    void cleanup() { cleanUpTest(); }

    // Interleaved operations: only the latest open or unlock publishes.

    void anOvertakenOpenPublishesNothing() {
        auto session = newSession();
        const QString slow = heldPackageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"));
        Notifications notifications(*session);
        // launch starts the open without waiting for it. The package is held, so its inspection
        // cannot finish until releaseInspection.
        auto first = launch(session->openPackage(slow));
        // Spinning until busy makes sure the second open overtakes one that is really running, not
        // one that has not started yet.
        QTRY_VERIFY(session->busy());
        const QString secondPath = packageOf(Kind::noRecord, QStringLiteral("b.qvnproof"));
        await(session->openPackage(secondPath));
        QCOMPARE(session->preview()->sourcePath, std::optional(secondPath));
        QVERIFY(!session->busy());
        // The count is taken after the newer open has finished, so any publication by the stale
        // open would show up as growth.
        const qsizetype seenBefore = notifications.seen.size();

        // Releasing the stale open only now: it must still end without failing, while its result
        // leaves preview, checks and notifications as they were.
        releaseInspection(slow);
        QTRY_VERIFY(first->done);
        QVERIFY(!first->failed());
        QCOMPARE(session->preview()->sourcePath, std::optional(secondPath));
        QCOMPARE(session->checks(), ProofCheckLines::initialLines());
        QCOMPARE(notifications.seen.size(), seenBefore);
    }

    void busyLastsUntilTheLatestOperationEnds() {
        auto session = newSession();
        const QString earlierPath =
            heldPackageOf(Kind::noRecord, QStringLiteral("earlier.qvnproof"));
        const QString laterPath =
            heldPackageOf(Kind::signedMatch, QStringLiteral("later.qvnproof"));
        Notifications notifications(*session);
        auto earlier = launch(session->openPackage(earlierPath));
        // Both opens are held, so the later one is launched while the earlier is still running.
        auto later = launch(session->openPackage(laterPath));

        releaseInspection(earlierPath);
        QTRY_VERIFY(earlier->done);
        QVERIFY(!earlier->failed());
        // The earlier open has ended, but busy must hold because a newer operation is still
        // running. Its result was also dropped, so there is no preview yet.
        QVERIFY(session->busy());
        QVERIFY(!session->preview());
        QVERIFY(!later->done);

        releaseInspection(laterPath);
        QTRY_VERIFY(later->done);
        QVERIFY(!session->busy());
        QCOMPARE(session->preview()->sourcePath, std::optional(laterPath));
        // Each launched open reports true. Only the end of the latest one reports false; the
        // earlier ending adds nothing.
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, true, false}));
    }

    void anOvertakenUnlockLeavesNothing() {
        const auto gate = std::make_shared<GatedHandler>();
        // Opening the gate on every exit keeps a worker thread from staying blocked in decrypt
        // forever.
        const auto release = qScopeGuard([gate] { gate->open(); }); // also when the test fails
        auto session = gatedSession(gate);
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        auto unlock = launch(session->unlock(password));
        // One caller waiting means the unlock's key derivation is done and its decryption is
        // parked.
        QTRY_COMPARE(gate->waiting(), 1);
        const QString otherPath = packageOf(Kind::noRecord, QStringLiteral("other.qvnproof"));
        await(session->openPackage(otherPath));
        // Notifications is created only after the overtaking open, so it counts only what the
        // stale unlock emits when it resumes.
        Notifications notifications(*session);

        gate->open(); // the unlock now runs to its end
        QTRY_VERIFY(unlock->done);
        QVERIFY2(!unlock->failed(), qPrintable(unlock->failureText()));
        // The stale unlock did decrypt. Even so, neither its media, its checks, an error nor a
        // file is left behind.
        QCOMPARE(gate->passed(), 1);
        QCOMPARE(notifications.seen.size(), 0);
        QVERIFY(!session->busy());
        QVERIFY(!session->verifiedMedia());
        QCOMPARE(session->preview()->sourcePath, std::optional(otherPath));
        QCOMPARE(session->checks(), ProofCheckLines::initialLines());
        QCOMPARE(session->error(), std::optional<QString>());
        // The stale unlock's directory still exists but holds no files.
        QCOMPARE(unlockDirectories().size(), 1);
        QCOMPARE(filesIn(unlockDirectories()), QStringList());
    }

    // A key derivation that would run for hours ends as soon as a newer
    // operation overtakes its unlock.
    void anOvertakenKeyDerivationStops() {
        auto session = newSession();
        QJsonObject meta = sampleMeta();
        QJsonObject kdf = meta.value(QStringLiteral("kdf")).toObject();
        // 10^12 iterations: this test ends only if the derivation notices it has been overtaken.
        kdf.insert(QStringLiteral("iterations"), 1000000000000LL);
        meta.insert(QStringLiteral("kdf"), kdf);
        // A version-1 container with the altered meta and a 64-byte filler body, which the unlock
        // never gets to.
        await(session->openPackage(writePackage(QStringLiteral("hostile.qvnproof"),
                                                containerBytes(1, meta, QByteArray(64, 'x')))));
        auto unlock = launch(session->unlock(password));
        // Checked without QTRY: launching the unlock must mark the session busy at once.
        QVERIFY(session->busy());
        await(session->openPackage(packageOf(Kind::noRecord, QStringLiteral("other.qvnproof"))));
        QTRY_VERIFY(unlock->done);
        QVERIFY2(!unlock->failed(), qPrintable(unlock->failureText()));
        QVERIFY(!session->busy());
        QCOMPARE(filesIn(unlockDirectories()), QStringList());
    }

    // Cancellation.

    void aCancelledUnlockRestoresTheStateBeforeIt() {
        const auto gate = std::make_shared<GatedHandler>();
        const auto release = qScopeGuard([gate] { gate->open(); }); // also when the test fails
        auto session = gatedSession(gate);
        const QString path = packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"));
        await(session->openPackage(path));
        // The gate is opened so the wrong-password unlock can finish and leave the not-unlocked
        // state to return to. It is closed again for the unlock that gets cancelled.
        gate->open();
        await(session->unlock(QStringLiteral("wrong")));
        QCOMPARE(session->checks(), ProofCheckLines::notUnlockedLines());
        gate->close();

        Notifications notifications(*session);
        auto unlock = launch(session->unlock(password));
        QTRY_COMPARE(gate->waiting(), 1);
        QVERIFY(session->busy());
        QCOMPARE(session->error(), std::optional<QString>());
        // Cancelling while decryption is parked, and only then opening the gate, means the unlock
        // finishes after it was cancelled and its result has to be dropped.
        session->cancelUnlock();
        gate->open();
        QTRY_VERIFY(unlock->done);

        QVERIFY2(!unlock->failed(), qPrintable(unlock->failureText()));
        QCOMPARE(notifications.busyValues(), (QList<bool>{true, false}));
        QCOMPARE(session->checks(), ProofCheckLines::notUnlockedLines());
        // The error, cleared while the unlock ran, returns to the wrong password's error from
        // before it.
        QCOMPARE(session->error(), std::optional(PasswordError::text()));
        QCOMPARE(session->preview()->sourcePath, std::optional(path));
        QVERIFY(!session->verifiedMedia());
        QCOMPARE(filesIn(unlockDirectories()), QStringList());
        // The next unlock runs normally.
        await(session->unlock(password));
        // The cancellation does not stick to the session: a new unlock succeeds.
        QCOMPARE(session->checks().first(), fileConfirmed());
    }

    void cancellingWithoutAnUnlockDoesNothing() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        // With no unlock running, cancelling must not affect the unlock that follows.
        session->cancelUnlock();
        await(session->unlock(password));
        QCOMPARE(session->checks().first(), fileConfirmed());
    }

    void progressIsReportedWhileAVersion2UnlockRuns() {
        V2SealOptions options;
        // With 1024-byte chunks, 300 * 1024 + 17 bytes make 300 full chunks and one of 17 bytes.
        // That is far more chunks than the 110 reports allowed, so reports cannot come one per
        // chunk.
        options.plainChunkBytes = 1024;
        const QByteArray media = generatedMedia(300 * 1024 + 17, options.plainChunkBytes);
        auto session = newSession();
        await(session->openPackage(
            writePackage(QStringLiteral("clip.qvnproof"), sealV2(media, options).bytes)));
        QList<std::pair<qint64, qint64>> reports;
        // Records done and total at every progress signal, so the order of reports can be checked
        // afterwards.
        connect(session.get(), &ViewerSession::progressChanged, this, [&] {
            reports.append({session->progressDone(), session->progressTotal()});
        });

        await(session->unlock(options.password));
        QVERIFY2(session->verifiedMedia(), qPrintable(session->error().value_or(QString())));
        // Once the unlock is over, progress is reset to 0 of 0.
        QCOMPARE(session->progressDone(), 0);
        QCOMPARE(session->progressTotal(), 0);
        QVERIFY(reports.size() >= 2);
        // At most about one report per percent, and the last one says done before the reset.
        QVERIFY2(reports.size() <= 110, qPrintable(QString::number(reports.size())));
        QCOMPARE(reports.last(), (std::pair<qint64, qint64>(0, 0)));
        QCOMPARE(reports.at(reports.size() - 2),
                 (std::pair<qint64, qint64>(media.size(), media.size())));
    }
};

QTEST_GUILESS_MAIN(TestViewerSessionConcurrency)
#include "tst_viewer_session_concurrency.moc"
