// The session's comparison of a loose file with the open package's media: who
// publishes, cancelling, progress, and which package an answer belongs to.

#include "viewer_session_fixture.h"

#include "support/coro_wait.h"
#include "verifier/base/errors.h"

#include <QSignalSpy>

using namespace qvn;
using namespace qvn::test;

Q_DECLARE_METATYPE(qvn::LooseCopyMatch)

namespace {

// A file of `size` zero bytes that takes no room on disk.
QString sparseFile(const QTemporaryDir &dir, const QString &name, qint64 size) {
    // The path is returned only when the file could be opened and resized.
    const QString path = dir.filePath(name);
    QFile file(path);
    // resize on a new, empty file extends it without writing data; on either failure an empty
    // string is returned, which callers check.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return path;
}

// True only when there is an outcome with a failure whose exception is a CancelledError; the
// exception_ptr is rethrown to test its type, and any other failure, a success or no outcome gives
// false.
bool wasCancelled(const std::optional<ComparisonOutcome> &outcome) {
    if (!outcome || !outcome->failure)
        return false;
    try {
        std::rethrow_exception(outcome->failure);
    } catch (const CancelledError &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

// Each slot builds its own session through the fixture and writes packages and loose copies into
// the fixture's folder.
class TestViewerSessionCompare : public ViewerSessionTestCase {
    Q_OBJECT

private slots:
    // The fixture is set up once for the run; cleanUpTest runs after every slot.
    void initTestCase() { setUpRun(); }
    void cleanup() { cleanUpTest(); }

    // A comparison made for one package stays the last comparison after another package opens, but
    // is no longer shown.
    void theAnswerBelongsToThePackageItWasMadeFor() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        const QString copy = writePackage(QStringLiteral("copy.jpg"), harbourMedia());
        QSignalSpy changes(session.get(), &ViewerSession::comparisonChanged);

        const std::optional<ComparisonOutcome> outcome = await(session->compareFile(copy));
        QVERIFY(outcome && outcome->result);
        QCOMPARE(outcome->result->verdict, LooseCopyVerdict::sameBytes);
        QCOMPARE(outcome->filePath, copy);
        // Two signals: one as the comparison starts and one as it ends.
        QCOMPARE(changes.size(), 2); // started, ended
        QVERIFY(!session->comparing());
        QVERIFY(session->shownComparison());
        QCOMPARE(session->shownComparison()->result->fileSha256, sha256Hex(harbourMedia()));

        await(session->openPackage(packageOf(Kind::noRecord, QStringLiteral("b.qvnproof"))));
        // Opening another package hides the result, yet lastComparison keeps it.
        QVERIFY(!session->shownComparison());
        QVERIFY(session->lastComparison());
    }

    void withNoPackageOpenNothingIsCompared() {
        auto session = newSession();
        const QString copy = writePackage(QStringLiteral("copy.jpg"), harbourMedia());
        QSignalSpy changes(session.get(), &ViewerSession::comparisonChanged);
        // With no package open there is no outcome at all, and no signal is sent.
        QVERIFY(!await(session->compareFile(copy)));
        QCOMPARE(changes.size(), 0);
    }

    void aNewerComparisonOvertakesTheRunningOne() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        // 4 << 30 is 4 GiB of zeros that take no disk room, so the first comparison is still
        // running when the second starts.
        const QString large = sparseFile(*m_packages, QStringLiteral("large.bin"), 4LL << 30);
        QVERIFY(!large.isEmpty());
        const QString copy = writePackage(QStringLiteral("copy.jpg"), harbourMedia());

        // launch starts the coroutine without waiting, so the comparison is under way on the next
        // line.
        auto first = launch(session->compareFile(large));
        QCOMPARE(session->comparison()->filePath, large);
        QCOMPARE(session->comparison()->fileSize, 4LL << 30);
        // Starting a second comparison ends the first, whose outcome must then be a cancellation.
        const std::optional<ComparisonOutcome> second = await(session->compareFile(copy));
        // Polls the event loop until the first coroutine has finished.
        QTRY_VERIFY(first->done);

        QVERIFY(wasCancelled(*first->value));
        QCOMPARE(second->result->verdict, LooseCopyVerdict::sameBytes);
        QCOMPARE(session->lastComparison()->filePath, copy);
        QVERIFY(!session->comparing());
    }

    void cancellingEndsTheComparisonAsCancelled() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        const QString large = sparseFile(*m_packages, QStringLiteral("large.bin"), 4LL << 30);
        auto running = launch(session->compareFile(large));
        QVERIFY(session->comparing());
        session->cancelComparison();
        QTRY_VERIFY(running->done);
        QVERIFY(wasCancelled(*running->value));
        QVERIFY(wasCancelled(session->lastComparison()));
        // The total goes back to 0 once the comparison ends.
        QCOMPARE(session->comparisonTotal(), 0);
    }

    void progressGrowsToTheWholeFileAndClearsAtTheEnd() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        // 256 << 20 is 256 MiB, enough for several progress updates.
        const qint64 size = 256LL << 20;
        const QString file = sparseFile(*m_packages, QStringLiteral("zeros.bin"), size);
        QList<std::pair<qint64, qint64>> seen;
        connect(session.get(), &ViewerSession::comparisonProgressChanged, this, [&] {
            seen.append({session->comparisonDone(), session->comparisonTotal()});
        });

        const std::optional<ComparisonOutcome> outcome = await(session->compareFile(file));
        // Zeros are not the package's media, so the bytes differ.
        QCOMPARE(outcome->result->verdict, LooseCopyVerdict::differentBytes);
        QVERIFY(seen.size() >= 2);
        // The last update clears both counts to 0.
        QCOMPARE(seen.constLast(), (std::pair<qint64, qint64>{0, 0}));
        qint64 before = 0;
        // Every update before the last reports the full size as total and a done count that never
        // falls, and the last done count before the clear is the whole size.
        for (qsizetype i = 0; i + 1 < seen.size(); ++i) {
            QCOMPARE(seen[i].second, size);
            QVERIFY(seen[i].first >= before);
            before = seen[i].first;
        }
        QCOMPARE(before, size);
    }

    // What a comparison establishes: the record's Signature check says
    // whether the owner vouches for the fingerprint, and only an unlock of the
    // package shows that the file is the media it seals.
    void sealedAndSignedOnlyWhenShown_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("unlockWith"); // empty: no unlock
        QTest::addColumn<LooseCopyMatch>("match");
        QTest::addColumn<bool>("sealed");
        QTest::newRow("signed, locked")
            << int(Kind::signedMatch) << QString() << LooseCopyMatch::signedFingerprint << false;
        QTest::newRow("signed, unlocked")
            << int(Kind::signedMatch) << password << LooseCopyMatch::signedFingerprint << true;
        QTest::newRow("signed, wrong password") << int(Kind::signedMatch) << QStringLiteral("wrong")
                                                << LooseCopyMatch::signedFingerprint << false;
        QTest::newRow("no record, locked")
            << int(Kind::noRecord) << QString() << LooseCopyMatch::unsignedFingerprint << false;
        QTest::newRow("no record, unlocked")
            << int(Kind::noRecord) << password << LooseCopyMatch::unsignedFingerprint << true;
    }
    void sealedAndSignedOnlyWhenShown() {
        QFETCH(int, kind);
        QFETCH(QString, unlockWith);
        QFETCH(LooseCopyMatch, match);
        QFETCH(bool, sealed);
        auto session = newSession();
        await(session->openPackage(packageOf(Kind(kind), QStringLiteral("a.qvnproof"))));
        if (!unlockWith.isEmpty())
            await(session->unlock(unlockWith));
        const QString copy = writePackage(QStringLiteral("copy.jpg"), harbourMedia());

        const std::optional<ComparisonOutcome> outcome = await(session->compareFile(copy));
        QVERIFY(outcome && outcome->result);
        const CheckedLooseCopy &result = *outcome->result;
        QCOMPARE(result.match, match);
        QCOMPARE(result.sealedMediaShown, sealed);
        // The result carries the same signature check that the session shows for the record.
        QCOMPARE(result.signature, *session->recordSignature());
        const bool signedByOwner = match == LooseCopyMatch::signedFingerprint;
        // An owner is named, lowercased, only for a signed fingerprint.
        QCOMPARE(result.owner, signedByOwner ? testOwnerAddress().toLower() : QString());
        QCOMPARE(result.matchedSha256(), std::optional(sha256Hex(harbourMedia())));
    }

    // A header is plain text: a package written around any file names its
    // fingerprint, and its record's signature decides.
    void forgedPackageIsNotSigned_data() {
        QTest::addColumn<QString>("signature"); // the record's owner_signature
        QTest::addColumn<QString>("detail");
        // A 0x string of 130 digits that cannot be checked as a signature.
        QTest::newRow("garbage") << QStringLiteral("0x") + QString(130, QLatin1Char('1'))
                                 << "Owner signature could not be checked.";
        // An empty signature counts as no signature at all.
        QTest::newRow("empty") << QString() << "This package has no owner signature.";
    }
    void forgedPackageIsNotSigned() {
        QFETCH(QString, signature);
        QFETCH(QString, detail);
        const QByteArray media = harbourMedia();
        QJsonObject record =
            signedProofRecord(sha256Hex(media), media.size(), QStringLiteral("image/jpeg"));
        // The signed record keeps its fields but its owner_signature is replaced by the row's
        // value.
        record.insert(QStringLiteral("owner_signature"), signature);
        const QString package = writePackage(
            QStringLiteral("forged.qvnproof"),
            containerBytes(1, SampleMeta().withSha256(sha256Hex(media)).withProof(record).json(),
                           QByteArray(512, 'x')));
        auto session = newSession();
        await(session->openPackage(package));
        const QString copy = writePackage(QStringLiteral("copy.jpg"), media);
        const std::optional<ComparisonOutcome> outcome = await(session->compareFile(copy));
        QVERIFY(outcome && outcome->result);
        // The digests match because header and record name the copy's digest, yet the match is
        // unsigned, no owner is named and no sealed media was shown.
        QCOMPARE(outcome->result->verdict, LooseCopyVerdict::sameBytes); // the fingerprints
        QCOMPARE(outcome->result->match, LooseCopyMatch::unsignedFingerprint);
        QCOMPARE(outcome->result->matched(), MatchedFingerprint::headerAndRecord);
        QCOMPARE(outcome->result->signature.detail, detail);
        QCOMPARE(outcome->result->owner, QString());
        QVERIFY(!outcome->result->sealedMediaShown);
    }
};

QTEST_GUILESS_MAIN(TestViewerSessionCompare)
#include "tst_viewer_session_compare.moc"
