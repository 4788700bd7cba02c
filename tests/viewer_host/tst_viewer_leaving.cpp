// The real program ends at once on SIGINT and SIGTERM, although a worker is
// blocked for good in a read of the package (a stalled network mount): it
// waits for no worker thread.
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "viewer_host/viewer_process.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace qvn::test;

class TestViewerLeaving : public QObject {
    Q_OBJECT
private slots:
    void aSignalDoesNotWaitForABlockedRead_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void aSignalDoesNotWaitForABlockedRead() {
        QFETCH(int, signalNumber);
        if (ViewerProcess::binary().isEmpty())
            QSKIP("the program is not built");
        QTemporaryDir dir;
        QTemporaryDir runtime;
        QTemporaryDir temp;
        const QByteArray media(4096, 'm');
        V1SealOptions options;
        options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
        const QString package =
            writeFile(dir, QStringLiteral("stalled.qvnproof"), sealV1(media, options).bytes);
        const QString marker = dir.filePath(QStringLiteral("blocked"));

        QProcessEnvironment env = ViewerProcess::environment(runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        ViewerProcess::blockReadsOf(env, package, marker);

        ViewerProcess viewer(env);
        viewer.start({package});
        QVERIFY(viewer.waitFor([&] { return QFile::exists(marker); }));

        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(viewer.process().processId()), signalNumber);
        QVERIFY(viewer.waitForExit());
        qInfo("ended %lld ms after the signal", clock.elapsed());
        QCOMPARE(viewer.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(viewer.process().exitCode(), 128 + signalNumber);
        // Generous for a loaded machine: without leaving at once it never ends.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
};

QTEST_GUILESS_MAIN(TestViewerLeaving)
#include "tst_viewer_leaving.moc"
