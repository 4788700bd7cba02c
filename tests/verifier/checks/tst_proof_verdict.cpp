/*
 * Tabulates how proofVerdictFor maps four inputs to one ProofVerdict: whether a preview exists,
 * whether media was verified, the check lines, and whether an error occurred. Each data row is one
 * scenario, and verdictFor only fetches the row and compares. The rows imply a precedence. Without
 * a preview, the error flag separates nothingOpen from notFound. A failed File line gives changed
 * in every state. A preview without verified media is locked. Only verified media with confirmed
 * File and Signature lines is a match. A second test checks each verdict's screen name and its
 * enum key spelling.
 */
#include "verifier/checks/proof_verdict.h"

#include <QMetaEnum>
#include <QTest>

using namespace qvn;

namespace {

// Builds a check line with a fixed detail text, so rows differ only in kind and status.
ProofCheckResult line(CheckKind kind, CheckStatus status) {
    return {kind, status, QStringLiteral("detail")};
}

// Puts the lines in the order File, Signature, then the public-record line.
QList<ProofCheckResult> lines(CheckStatus file, CheckStatus signature) {
    return {line(CheckKind::file, file), line(CheckKind::signature, signature),
            ProofCheckLines::publicRecord()};
}

} // namespace

class TestProofVerdict : public QObject {
    Q_OBJECT
private slots:
    void verdictFor_data();
    void verdictFor();
    void namesOfEachVerdict_data();
    void namesOfEachVerdict();
};

void TestProofVerdict::verdictFor_data() {
    using S = CheckStatus;
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QList<ProofCheckResult>>("checks");
    QTest::addColumn<bool>("error");
    QTest::addColumn<ProofVerdict>("expected");

    const QList<ProofCheckResult> none;
    // No preview and no error means nothing is open.
    QTest::newRow("nothing opened, or after Done")
        << false << false << none << false << ProofVerdict::nothingOpen;
    QTest::newRow("open failed on format")
        << false << false << none << true << ProofVerdict::notFound;
    QTest::newRow("open, not unlocked")
        << true << false << ProofCheckLines::initialLines() << false << ProofVerdict::locked;
    QTest::newRow("wrong password")
        << true << false << ProofCheckLines::notUnlockedLines() << true << ProofVerdict::locked;
    // Once a preview exists, an error no longer gives notFound. The verdict stays locked unless
    // the File line fails.
    QTest::newRow("error with preview is locked, not notFound")
        << true << false << none << true << ProofVerdict::locked;
    QTest::newRow("media does not match fingerprint")
        << true << false
        << QList<ProofCheckResult>{ProofCheckLines::fileFingerprintMismatch(),
                                   line(CheckKind::signature, S::confirmed),
                                   ProofCheckLines::publicRecord()}
        << true << ProofVerdict::changed;
    // A failed File line gives changed whether or not verification succeeded or an error was
    // raised.
    QTest::newRow("manifest names another fingerprint")
        << true << true << lines(S::failed, S::confirmed) << false << ProofVerdict::changed;
    QTest::newRow("failed File without preview stays changed")
        << false << false << lines(S::failed, S::unchecked) << true << ProofVerdict::changed;
    QTest::newRow("File and Signature confirmed")
        << true << true << lines(S::confirmed, S::confirmed) << false << ProofVerdict::match;
    // With verified media, any Signature status other than confirmed gives notConfirmed. An empty
    // list also gives notConfirmed.
    QTest::newRow("Signature failed")
        << true << true << lines(S::confirmed, S::failed) << false << ProofVerdict::notConfirmed;
    QTest::newRow("Signature absent")
        << true << true << lines(S::confirmed, S::absent) << false << ProofVerdict::notConfirmed;
    QTest::newRow("Signature unchecked")
        << true << true << lines(S::confirmed, S::unchecked) << false << ProofVerdict::notConfirmed;
    QTest::newRow("verified with empty checks")
        << true << true << none << false << ProofVerdict::notConfirmed;
    // Confirmed lines do not lift the locked verdict while the media is unverified.
    QTest::newRow("confirmed lines without verified media")
        << true << false << lines(S::confirmed, S::confirmed) << false << ProofVerdict::locked;
    // The failed second File line is ignored because the first File line in the list decides.
    QTest::newRow("only the first line of a kind counts")
        << true << true
        << QList<ProofCheckResult>{line(CheckKind::file, S::confirmed),
                                   line(CheckKind::file, S::failed),
                                   line(CheckKind::signature, S::confirmed)}
        << false << ProofVerdict::match;
}

void TestProofVerdict::verdictFor() {
    QFETCH(bool, preview);
    QFETCH(bool, verified);
    QFETCH(QList<ProofCheckResult>, checks);
    QFETCH(bool, error);
    QFETCH(ProofVerdict, expected);
    QCOMPARE(proofVerdictFor(preview, verified, checks, error), expected);
}

// The screen's name in reports and scripts, and the key the views spell it with.
void TestProofVerdict::namesOfEachVerdict_data() {
    QTest::addColumn<ProofVerdict>("verdict");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("viewKey");
    QTest::newRow("nothing open") << ProofVerdict::nothingOpen << "welcome"
                                  << "NothingOpen";
    QTest::newRow("not found") << ProofVerdict::notFound << "notFound"
                               << "NotFound";
    QTest::newRow("locked") << ProofVerdict::locked << "unlock"
                            << "Locked";
    QTest::newRow("match") << ProofVerdict::match << "match"
                           << "Match";
    QTest::newRow("changed") << ProofVerdict::changed << "changed"
                             << "Changed";
    QTest::newRow("not confirmed") << ProofVerdict::notConfirmed << "details"
                                   << "NotConfirmed";
}

void TestProofVerdict::namesOfEachVerdict() {
    QFETCH(ProofVerdict, verdict);
    QFETCH(QString, screen);
    QFETCH(QString, viewKey);
    // Screen names do not follow the enum: locked maps to unlock, notConfirmed to details, and
    // nothingOpen to welcome.
    QCOMPARE(screenName(verdict), screen);
    // keyToValue returns -1 for an unknown key, so the row fails unless viewKey spells a
    // ProofVerdict enumerator exactly, case included.
    const QMetaEnum keys = QMetaEnum::fromType<ProofVerdict>();
    QCOMPARE(keys.keyToValue(viewKey.toLatin1().constData()), int(verdict));
}

QTEST_GUILESS_MAIN(TestProofVerdict)
#include "tst_proof_verdict.moc"
