#include "password_supply.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace qvn::cli {

PasswordSupply::PasswordSupply(bool fromStdin, bool furtherLines, int wakeFd)
    : m_fromStdin(fromStdin), m_furtherLines(fromStdin && furtherLines), m_wakeFd(wakeFd) {
    m_reader.setMaxThreadCount(1);
}

// A read still running ends with the interrupt that ended the run; the pool
// waits for it.
PasswordSupply::~PasswordSupply() = default;

QCoro::Task<std::optional<PasswordReading>> PasswordSupply::get(qsizetype index) {
    if (index > 0 && !m_furtherLines)
        co_return std::nullopt;
    if (index == 0 && m_passwords.isEmpty() && !m_ended)
        keep(readFirst());
    while (index >= m_passwords.size() && !m_ended)
        co_await readNextLine();
    if (index < m_passwords.size()) {
        PasswordReading reading;
        reading.end = PasswordReading::End::read;
        reading.password = m_passwords.at(index);
        co_return reading;
    }
    if (m_ended->end == PasswordReading::End::read)
        co_return std::nullopt;
    co_return *m_ended;
}

PasswordReading PasswordSupply::readFirst() const {
    if (m_fromStdin)
        return readPasswordFromStdin(m_wakeFd);
    return readPasswordFromTerminal(QStringLiteral("Password or unlock key: "), m_wakeFd);
}

// One line at a time: every package waiting for the next password waits for
// the same read, and the first to wake up keeps its result.
QCoro::Task<> PasswordSupply::readNextLine() {
    if (!m_reading) {
        auto read = [wakeFd = m_wakeFd] { return readPasswordFromStdin(wakeFd); };
        m_reading = QtConcurrent::run(&m_reader, std::move(read));
    }
    QFuture<PasswordReading> reading = *m_reading;
    co_await reading;
    if (m_reading && m_reading->isFinished()) {
        const PasswordReading result = m_reading->result();
        m_reading.reset();
        keep(result);
    }
}

void PasswordSupply::keep(PasswordReading reading) {
    const bool first = m_passwords.isEmpty();
    // An empty input still gives the first password: the empty one.
    if (reading.end == PasswordReading::End::read && (first || !reading.atEnd))
        m_passwords.append(reading.password);
    else
        m_ended = std::move(reading);
}

} // namespace qvn::cli
