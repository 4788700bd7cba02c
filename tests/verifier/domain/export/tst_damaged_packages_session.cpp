// Damaged packages through the viewer session: each ends on the screen that fits the
// damage (not found, unlock), and the intact one on a match.

#include "damaged_package_fixture.h"

#include "support/coro_wait.h"
#include "support/package_writer.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/session/viewer_session.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

// Each row writes a package file, opens it through a ViewerSession, unlocks it with the fixture
// password, and checks the verdict the session settles on.
class TestDamagedPackagesSession : public DamagedPackageTestCase {
    Q_OBJECT

private slots:
    void sessionReachesTheMatchingVerdict_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ProofVerdict>("verdict");
        const test::SealedV1 v1 = validV1();
        const test::SealedV2 v2 = validV2();
        // The version-1 body starts here: the 14-byte header plus the declared meta length.
        const qsizetype v1MetaEnd = 14 + metaLengthOf(v1.bytes);
        const QList<qsizetype> frames = frameStarts(v2.bytes);
        QTest::newRow("intact v2") << v2.bytes << ProofVerdict::match;
        // Nine bytes is shorter than the 14-byte header, so the package is never opened and the
        // verdict is notFound.
        QTest::newRow("header cut") << v1.bytes.left(9) << ProofVerdict::notFound;
        QTest::newRow("meta cut") << v1.bytes.left(v1MetaEnd - 3) << ProofVerdict::notFound;
        QTest::newRow("meta length 2^32-1")
            << withU32(v2.bytes, 10, 0xffffffffu) << ProofVerdict::notFound;
        QTest::newRow("meta nested")
            << test::containerBytes(2, nested(100000), bodyOf(v2.bytes)) << ProofVerdict::notFound;
        // Offset 20 into the body falls between 12 and 28, inside the tag. Damage past the meta
        // still opens, so rows from here on expect locked.
        QTest::newRow("v1 tag flipped")
            << flipped(v1.bytes, v1MetaEnd + 20) << ProofVerdict::locked;
        QTest::newRow("v1 body cut") << v1.bytes.left(v1MetaEnd + 20) << ProofVerdict::locked;
        // 40 bytes into frame 0 is past its 32 header-and-tag bytes, so the flip lands in chunk
        // 0's ciphertext.
        QTest::newRow("v2 chunk 0 flipped")
            << flipped(v2.bytes, frames[0] + 40) << ProofVerdict::locked;
        QTest::newRow("v2 media frame cut")
            << v2.bytes.left(frames[2] + 10) << ProofVerdict::locked;
        QTest::newRow("v2 frame length 2^32-1")
            << withU32(v2.bytes, frames[1], 0xffffffffu) << ProofVerdict::locked;
    }

    void sessionReachesTheMatchingVerdict() {
        QFETCH(QByteArray, bytes);
        QFETCH(ProofVerdict, verdict);
        ViewerSession session(m_restorer);
        // test::await waits for each step to finish, so unlock runs only after opening has ended,
        // whether it succeeded or not.
        test::await(session.openPackage(packageFile(bytes)));
        test::await(session.unlock(password));
        QCOMPARE(session.verdict(), verdict);
        // The session must leave its busy state after every outcome, failures included.
        QCOMPARE(session.busy(), false);
        session.cleanUpAtQuit();
    }
};

QTEST_GUILESS_MAIN(TestDamagedPackagesSession)
#include "tst_damaged_packages_session.moc"
