// The session's comparison of a loose file with the open package's media: who
// publishes, cancelling, progress, and which package an answer belongs to.

#include "viewer_session_fixture.h"

#include "support/coro_wait.h"
#include "verifier/base/errors.h"

#include <QSignalSpy>

using namespace qvn;
using namespace qvn::test;

namespace {

// A file of `size` zero bytes that takes no room on disk.
QString sparseFile(const QTemporaryDir &dir, const QString &name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return path;
}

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

class TestViewerSessionCompare : public ViewerSessionTestCase {
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }
    void cleanup() { cleanUpTest(); }

    void theAnswerBelongsToThePackageItWasMadeFor() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        const QString copy = writePackage(QStringLiteral("copy.jpg"), harbourMedia());
        QSignalSpy changes(session.get(), &ViewerSession::comparisonChanged);

        const std::optional<ComparisonOutcome> outcome = await(session->compareFile(copy));
        QVERIFY(outcome && outcome->result);
        QCOMPARE(outcome->result->verdict, LooseCopyVerdict::sameBytes);
        QCOMPARE(outcome->filePath, copy);
        QCOMPARE(changes.size(), 2); // started, ended
        QVERIFY(!session->comparing());
        QVERIFY(session->shownComparison());
        QCOMPARE(session->shownComparison()->result->fileSha256, sha256Hex(harbourMedia()));

        await(session->openPackage(packageOf(Kind::noRecord, QStringLiteral("b.qvnproof"))));
        QVERIFY(!session->shownComparison());
        QVERIFY(session->lastComparison());
    }

    void withNoPackageOpenNothingIsCompared() {
        auto session = newSession();
        const QString copy = writePackage(QStringLiteral("copy.jpg"), harbourMedia());
        QSignalSpy changes(session.get(), &ViewerSession::comparisonChanged);
        QVERIFY(!await(session->compareFile(copy)));
        QCOMPARE(changes.size(), 0);
    }

    void aNewerComparisonOvertakesTheRunningOne() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        const QString large = sparseFile(*m_packages, QStringLiteral("large.bin"), 4LL << 30);
        QVERIFY(!large.isEmpty());
        const QString copy = writePackage(QStringLiteral("copy.jpg"), harbourMedia());

        auto first = launch(session->compareFile(large));
        QCOMPARE(session->comparison()->filePath, large);
        QCOMPARE(session->comparison()->fileSize, 4LL << 30);
        const std::optional<ComparisonOutcome> second = await(session->compareFile(copy));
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
        QCOMPARE(session->comparisonTotal(), 0);
    }

    void progressGrowsToTheWholeFileAndClearsAtTheEnd() {
        auto session = newSession();
        await(session->openPackage(packageOf(Kind::signedMatch, QStringLiteral("a.qvnproof"))));
        const qint64 size = 256LL << 20;
        const QString file = sparseFile(*m_packages, QStringLiteral("zeros.bin"), size);
        QList<std::pair<qint64, qint64>> seen;
        connect(session.get(), &ViewerSession::comparisonProgressChanged, this, [&] {
            seen.append({session->comparisonDone(), session->comparisonTotal()});
        });

        const std::optional<ComparisonOutcome> outcome = await(session->compareFile(file));
        QCOMPARE(outcome->result->verdict, LooseCopyVerdict::differentBytes);
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.constLast(), (std::pair<qint64, qint64>{0, 0}));
        qint64 before = 0;
        for (qsizetype i = 0; i + 1 < seen.size(); ++i) {
            QCOMPARE(seen[i].second, size);
            QVERIFY(seen[i].first >= before);
            before = seen[i].first;
        }
        QCOMPARE(before, size);
    }
};

QTEST_GUILESS_MAIN(TestViewerSessionCompare)
#include "tst_viewer_session_compare.moc"
