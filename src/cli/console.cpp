/*
 * Writes reports to standard output and messages to standard error through one helper that writes,
 * flushes and returns the errno of a failure. Only failures on standard output are kept, and the
 * first one wins, so that outputProblem can later turn it into a message and the run into a failed
 * one. Failures on standard error are dropped.
 */
#include "console.h"

#include "verifier/base/display_safe_text.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace qvn::cli {

namespace {

// The first failure of a write to standard output (errno), 0 while none.
std::atomic<int> outputFailure{0};

// 0 when the bytes went out, else errno.
int writeTo(std::FILE *stream, const QByteArray &bytes) {
    // Cleared first so that a failure which sets no errno is not blamed on an older error; such a
    // failure counts as EIO.
    errno = 0;
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    // The flush is tried even after a short write, so buffered bytes still go out before the
    // failure is returned.
    if (std::fflush(stream) == 0 && written)
        return 0;
    const int error = errno != 0 ? errno : EIO;
    // Clearing the stream's error flag lets later writes be tried and judged on their own.
    std::clearerr(stream);
    return error;
}

} // namespace

void printOut(const QByteArray &bytes) {
    if (const int error = writeTo(stdout, bytes)) {
        int none = 0;
        // The swap succeeds only from 0, so a later failure never replaces the first one recorded.
        outputFailure.compare_exchange_strong(none, error);
    }
}

std::optional<QString> outputProblem() {
    const int error = outputFailure.load();
    if (error == 0)
        return std::nullopt;
    if (error == EPIPE)
        return QStringLiteral("cannot write the report: standard output is a closed pipe "
                              "(nothing reads it any more)");
    return QStringLiteral("cannot write the report to standard output: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

void printError(const QString &message) {
    writeTo(stderr,
            (QStringLiteral("qvnproof: ") + displaySafeText(message) + QLatin1Char('\n')).toUtf8());
}

void printErrorText(const QString &text) {
    writeTo(stderr, text.toUtf8());
}

bool stderrIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace qvn::cli
