#include "verifier/facts/media_facts_reader.h"

#include "verifier/base/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {

namespace {

using Problem = MediaFactsResult::Problem;

// How often a running reader is looked at for cancellation and its deadline.
constexpr int pollMilliseconds = 50;
constexpr int mediaDescriptor = 3;

// Runs in the child between fork and exec: only async-signal-safe calls.
// `descriptor` is above 3 (openMedia), so it survives standard input,
// output and error being put in place.
void prepareChild(int descriptor, const MediaFactsLimits &limits) {
    ::dup2(descriptor, mediaDescriptor);
    // Nothing else this process holds open reaches the reader.
    ::close_range(mediaDescriptor + 1, ~0U, CLOSE_RANGE_CLOEXEC);
#ifndef __SANITIZE_ADDRESS__
    // (A reader built with the address sanitizer reserves terabytes of
    // address space for its shadow memory and cannot start under this bound.)
    const rlimit addressSpace{rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)};
    ::setrlimit(RLIMIT_AS, &addressSpace);
#endif
    const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // The decrypted media is in the reader's memory: no core file of it.
    const rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
}

QProcessEnvironment readerEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each of GStreamer's threads would otherwise reserve an arena of 64 MiB
    // of address space, against the reader's limit.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    return environment;
}

// The regular file at `path` open for reading on a descriptor above 3, or -1.
int openMedia(const QString &path) {
    const int opened =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0)
        return -1;
    const int descriptor = ::fcntl(opened, F_DUPFD_CLOEXEC, mediaDescriptor + 1);
    ::close(opened);
    struct stat status {};
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void stop(QProcess &process) {
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

MediaFactsReader::MediaFactsReader(QString program, MediaFactsLimits limits)
    : m_program(std::move(program)), m_limits(limits) {}

std::shared_ptr<const MediaFactsReader> MediaFactsReader::installed() {
    const QString name = QString::fromLatin1(programName);
    const QDir here(QCoreApplication::applicationDirPath());
    QString program = here.filePath(name);
    if (!QFileInfo(program).isExecutable())
        program = here.filePath(QStringLiteral("../lib/quorvane-viewer/") + name);
    return std::make_shared<const MediaFactsReader>(QDir::cleanPath(program));
}

MediaFactsResult MediaFactsReader::read(const QString &path, const VerifiedProofMedia &media,
                                        const std::atomic<bool> *cancelled) const {
    if (!QFileInfo(m_program).isExecutable())
        return MediaFactsResult::notRead(Problem::noReader);
    const int descriptor = openMedia(path);
    if (descriptor < 0)
        return MediaFactsResult::notRead(Problem::cannotOpen);
    const auto closeDescriptor = qScopeGuard([descriptor] { ::close(descriptor); });
    return _run(descriptor, media, cancelled);
}

MediaFactsResult MediaFactsReader::_run(int descriptor, const VerifiedProofMedia &media,
                                        const std::atomic<bool> *cancelled) const {
    QProcess process;
    process.setProgram(m_program);
    process.setProcessEnvironment(readerEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const MediaFactsLimits limits = m_limits;
    process.setChildProcessModifier([descriptor, limits] { prepareChild(descriptor, limits); });
    QElapsedTimer clock;
    clock.start();
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(m_limits.timeoutMilliseconds))
        return MediaFactsResult::notRead(Problem::stopped);

    QByteArray answer;
    while (process.state() != QProcess::NotRunning) {
        if (cancelled && cancelled->load()) {
            stop(process);
            return MediaFactsResult::notRead(Problem::cancelled);
        }
        const qint64 left = m_limits.timeoutMilliseconds - clock.elapsed();
        if (left <= 0) {
            stop(process);
            return MediaFactsResult::notRead(Problem::timedOut);
        }
        // Returns after each read, so the answer is looked at as it grows.
        const int slice = int(qMin<qint64>(left, pollMilliseconds));
        QElapsedTimer waited;
        waited.start();
        if (process.waitForReadyRead(slice))
            answer += process.readAllStandardOutput();
        else if (waited.elapsed() < slice / 2)
            process.waitForFinished(slice); // its output is closed: nothing more to read
        if (answer.size() > m_limits.maxAnswerBytes) {
            stop(process);
            return MediaFactsResult::notRead(Problem::unreadable);
        }
    }
    answer += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return MediaFactsResult::notRead(Problem::stopped);
    if (answer.size() > m_limits.maxAnswerBytes)
        return MediaFactsResult::notRead(Problem::unreadable);
    try {
        MediaFacts facts = MediaFacts::fromReaderAnswer(answer);
        QList<FactComparison> comparisons = compareWithPackage(facts, media);
        return MediaFactsResult::read(std::move(facts), std::move(comparisons));
    } catch (const PackageError &) {
        return MediaFactsResult::notRead(Problem::unreadable);
    }
}

} // namespace qvn
