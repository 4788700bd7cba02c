#pragma once

#include <QByteArray>
#include <QString>

namespace qvn::cli {

// Writes the bytes to standard output as they are.
void printOut(const QByteArray &bytes);

// One line on standard error: "qvnproof: " and the message, made safe to show.
void printError(const QString &message);

// Writes text to standard error as it is (progress, help after a usage error).
void printErrorText(const QString &text);

bool stderrIsTerminal();

} // namespace qvn::cli
