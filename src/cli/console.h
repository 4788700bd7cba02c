#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvn::cli {

// Writes the bytes to standard output as they are. A failed write (a closed
// pipe, a full disk) is remembered for outputProblem.
void printOut(const QByteArray &bytes);

// Why something printed to standard output did not get out, by its kind (a
// closed pipe, or the system's reason); none when everything did.
std::optional<QString> outputProblem();

// One line on standard error: "qvnproof: " and the message, made safe to show.
void printError(const QString &message);

// Writes text to standard error as it is (progress, help after a usage error).
void printErrorText(const QString &text);

bool stderrIsTerminal();

} // namespace qvn::cli
