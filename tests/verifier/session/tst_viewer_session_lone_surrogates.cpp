// Packages from another writer whose JSON holds lone surrogate escapes
// ("\udc00": JavaScript's JSON.stringify writes them for a string cut inside
// an emoji). They are valid JSON: the package opens, its signed manifest hashes
// as the writer hashed it, and the screen shows the lone halves as codes.
#include "viewer_session_fixture.h"

#include "support/coro_wait.h"
#include "support/test_paths.h"
#include "verifier/base/display_safe_text.h"
#include "verifier/checks/record_details.h"

#include <QCryptographicHash>

using namespace qvn;
using namespace qvn::test;

namespace {

const QChar loneLow(0xDC00);
const QChar loneHigh(0xD83D);

// A proof record signed over the manifest's canonical text as its writer
// spells it, by hand: the lone surrogate as the six characters \udc00.
QJsonObject recordWithLoneSurrogate(const QByteArray &media) {
    const QString sha = sha256Hex(media);
    const QString owner = testOwnerAddress().toLower();
    const QString canonical =
        QStringLiteral(R"({"captured_at":"2024-03-05T07:08:09Z","device_key_class":"software)") +
        QStringLiteral(R"(\udc00","media_len":%1,"media_sha256":"%2","mime":"image/jpeg",)")
            .arg(media.size())
            .arg(sha) +
        QStringLiteral(R"("owner_address":"%1","v":1})").arg(owner);
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256);
    const QJsonObject manifest{
        {QStringLiteral("captured_at"), QStringLiteral("2024-03-05T07:08:09Z")},
        {QStringLiteral("device_key_class"), QStringLiteral("software") + loneLow},
        {QStringLiteral("media_len"), media.size()},
        {QStringLiteral("media_sha256"), sha},
        {QStringLiteral("mime"), QStringLiteral("image/jpeg")},
        {QStringLiteral("owner_address"), owner},
        {QStringLiteral("v"), 1},
    };
    return {{QStringLiteral("manifest"), manifest},
            {QStringLiteral("manifest_hash"), QString::fromLatin1(hash.toHex())},
            {QStringLiteral("owner_signature"),
             QStringLiteral("0x") +
                 QString::fromLatin1(signPersonalHash(testOwnerKey(), hash).toHex())}};
}

} // namespace

class TestViewerSessionLoneSurrogates : public ViewerSessionTestCase {
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }
    void cleanup() { cleanUpTest(); }

    void aPackageWithLoneSurrogatesMatches() {
        const QByteArray media = harbourMedia();
        V1SealOptions options;
        options.password = password;
        options.title = QStringLiteral("Harbour ") + loneHigh; // an emoji cut in half
        options.proof = recordWithLoneSurrogate(media);
        const SealedV1 sealed = sealV1(media, options);
        // As the other writer stores them: escaped, in the meta and in the sealed metadata.
        QVERIFY(sealed.bytes.contains(R"("software\udc00")"));
        QVERIFY(sealed.envelope.contains(R"("Harbour \ud83d")"));

        auto session = newSession();
        await(session->openPackage(writePackage(QStringLiteral("peer.qvnproof"), sealed.bytes)));
        QVERIFY2(session->preview() && session->preview()->record,
                 qPrintable(session->error().value_or(QString())));
        await(session->unlock(password));

        QCOMPARE(session->verdict(), ProofVerdict::match);
        QCOMPARE(session->checks().at(1).status, CheckStatus::confirmed);
        const VerifiedProofMedia &verified = *session->verifiedMedia();
        QCOMPARE(verified.title, QStringLiteral("Harbour ") + loneHigh); // kept as read
        QCOMPARE(displaySafeText(verified.title), QStringLiteral("Harbour [U+D83D]"));
        const RecordDetails details = RecordDetails::of(*session->preview(), &verified);
        QCOMPARE(details.find(u"deviceKeyClass")->value, QStringLiteral("software[U+DC00]"));
        QCOMPARE(details.find(u"title")->value, QStringLiteral("Harbour [U+D83D]"));
        QCOMPARE(readFileOrDie(verified.path), media);
    }
};

QTEST_GUILESS_MAIN(TestViewerSessionLoneSurrogates)
#include "tst_viewer_session_lone_surrogates.moc"
