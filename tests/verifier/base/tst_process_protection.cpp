// What both programs do first: no core dumps, and writes that fail instead of
// signals that end the run; the process still opens its own /proc/self/fd/N.
#include "support/package_writer.h"
#include "verifier/base/process_protection.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace qvn;

namespace {

bool isIgnored(int signalNumber) {
    struct sigaction action {};
    return ::sigaction(signalNumber, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

} // namespace

class TestProcessProtection : public QObject {
    Q_OBJECT
private slots:
    void protectsTheProcess() {
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &before), 0);
        protectProcess();

        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        rlimit core{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
        QCOMPARE(core.rlim_cur, rlim_t(0));
        QCOMPARE(core.rlim_max, before.rlim_max); // for the programs this one starts
        QVERIFY(isIgnored(SIGPIPE));
        QVERIFY(isIgnored(SIGXFSZ));
    }

    // The media is shown and played through "/proc/self/fd/N": that path
    // still opens, from any thread, once the process is no longer dumpable.
    void ownDescriptorPathsStillOpen() {
        protectProcess();
        QTemporaryDir dir;
        const QString path = test::writeFile(dir, QStringLiteral("media"), "verified bytes");
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QVERIFY(QFile::remove(path)); // no name left: only the descriptor holds it
        const QString byDescriptor = QStringLiteral("/proc/self/fd/%1").arg(fd);
        QCOMPARE(readAll(byDescriptor), QByteArray("verified bytes"));
        QByteArray fromWorker;
        std::thread worker([&] { fromWorker = readAll(byDescriptor); });
        worker.join();
        QCOMPARE(fromWorker, QByteArray("verified bytes"));
        ::close(fd);
    }
};

QTEST_GUILESS_MAIN(TestProcessProtection)
#include "tst_process_protection.moc"
