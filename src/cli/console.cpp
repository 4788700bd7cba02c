#include "console.h"

#include "verifier/base/display_safe_text.h"

#include <cstdio>
#include <unistd.h>

namespace qvn::cli {

namespace {

void writeTo(std::FILE *stream, const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printOut(const QByteArray &bytes) {
    writeTo(stdout, bytes);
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
