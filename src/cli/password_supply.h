#pragma once

#include "password_input.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace qvn::cli {

// The passwords of one verify run, each read once when a package first needs
// it and then given to every package that asks. The first comes from the
// terminal (asked without echo) or from the first line of standard input.
// With `furtherLines`, standard input's next lines follow, one per line, for
// the packages the earlier ones did not unlock; the terminal is asked once.
//
// The first password is read on the calling thread, as a lone verify always
// has; later lines are read on a thread of the supply's own, so that the
// checks already running go on meanwhile. An interrupt (`wakeFd`) ends any
// wait. Lives on the event loop's thread.
class PasswordSupply {
public:
    PasswordSupply(bool fromStdin, bool furtherLines, int wakeFd);
    ~PasswordSupply();
    PasswordSupply(const PasswordSupply &) = delete;
    PasswordSupply &operator=(const PasswordSupply &) = delete;

    // Password number `index` (0 for the first). A reading that ended
    // otherwise (interrupted, no terminal, failed) is kept and given to every
    // later call; none when there is no such password (the input ended, or
    // only one is asked for).
    QCoro::Task<std::optional<PasswordReading>> get(qsizetype index);
    // True for the first caller only: one package tells why the passwords
    // ended, not every package that asks.
    bool firstToHearOfProblem() { return !std::exchange(m_problemTold, true); }

private:
    PasswordReading readFirst() const;
    QCoro::Task<> readNextLine();
    void keep(PasswordReading reading);

    const bool m_fromStdin;
    const bool m_furtherLines;
    const int m_wakeFd;
    QList<QString> m_passwords;
    // Set once the passwords have ended: with `read`, simply none left.
    std::optional<PasswordReading> m_ended;
    QThreadPool m_reader;
    std::optional<QFuture<PasswordReading>> m_reading;
    bool m_problemTold = false;
};

} // namespace qvn::cli
