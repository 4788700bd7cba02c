#pragma once

#include <QString>

namespace qvn::cli {

// How reading the password ended. `password` is set only with `read`;
// `problem` says what went wrong otherwise (never containing input).
struct PasswordReading {
    enum class End { read, interrupted, noTerminal, failed };
    End end = End::failed;
    QString password;
    QString problem;
    // With `read`: the input had ended before this line began (no byte, no
    // line ending), so `password` is empty for want of a line.
    bool atEnd = false;
};

// The first line of standard input without its line ending ("\n" or "\r\n");
// everything up to the end when there is no line ending. `wakeFd` ends the
// wait when it becomes readable (an interrupt).
PasswordReading readPasswordFromStdin(int wakeFd);

// Asks on the controlling terminal (/dev/tty) with echo off and reads one line.
// The terminal's settings are restored on every path, interrupts included.
PasswordReading readPasswordFromTerminal(const QString &prompt, int wakeFd);

} // namespace qvn::cli
