/*
 * Reads one password line from standard input or from the controlling terminal. Every byte is read
 * only after poll reports it ready, and a readable wake descriptor ends the wait as an interrupt.
 * Bytes gather in a buffer reserved at the line limit and zeroed when it is destroyed. On the
 * terminal, EchoOff turns echo off, then the prompt is written and the line read. The saved
 * settings return when EchoOff is destroyed, which is before Descriptor closes the terminal.
 */
#include "password_input.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace qvn::cli {

namespace {

// Longest accepted line, in bytes. The Line buffer is reserved at this size, so appends up to it
// never reallocate.
constexpr qsizetype maxLineBytes = 64 * 1024;

PasswordReading ended(PasswordReading::End end, const QString &problem = {}) {
    PasswordReading reading;
    reading.end = end;
    reading.problem = problem;
    return reading;
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Overwrites the bytes before they are released.
void wipe(QByteArray &bytes) {
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

// Waits until `fd` has input or `wakeFd` fires. False on an interrupt.
bool waitForInput(int fd, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // Blocks with no timeout. A poll error other than EINTR is left for the following read to
        // report.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue; // the wake pipe tells whether the signal was one of ours
            return true;  // the read reports the failure
        }
        // The wake descriptor is checked first, so an interrupt wins when both are ready.
        if (fds[1].revents & POLLIN)
            return false;
        // Any event, including hang-up or error, lets the read run and report end of input or the
        // failure.
        if (fds[0].revents)
            return true;
    }
}

struct Line {
    QByteArray bytes;
    bool endedByNewline = false;

    // Reserved once, so that no partial copy is left behind by a reallocation.
    Line() { bytes.reserve(maxLineBytes); }
    ~Line() { wipe(bytes); }
};

// Reads up to the first "\n" (not kept) or the end of input.
PasswordReading::End readLine(int fd, int wakeFd, Line &line, QString &problem) {
    // One byte per read, so nothing past the newline is taken from the descriptor and later lines
    // stay there for the next reading.
    char byte = 0;
    for (;;) {
        if (!waitForInput(fd, wakeFd))
            return PasswordReading::End::interrupted;
        const ssize_t count = ::read(fd, &byte, 1);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0) {
            problem = QStringLiteral("cannot read the password: %1").arg(systemReason(errno));
            return PasswordReading::End::failed;
        }
        line.endedByNewline = count == 1 && byte == '\n';
        if (count == 0 || line.endedByNewline)
            return PasswordReading::End::read;
        // Checked before appending: a line of exactly 65536 bytes is accepted, and a 65537th byte
        // fails the reading.
        if (line.bytes.size() >= maxLineBytes) {
            problem = QStringLiteral("the password line is longer than %1 bytes").arg(maxLineBytes);
            return PasswordReading::End::failed;
        }
        line.bytes.append(byte);
    }
}

PasswordReading readPassword(int fd, int wakeFd) {
    Line line;
    PasswordReading reading;
    reading.end = readLine(fd, wakeFd, line, reading.problem);
    if (reading.end != PasswordReading::End::read)
        return reading;
    // Only a read that returned 0 bytes at once counts as the input's end; "abc" with no newline
    // is a password, not the end.
    reading.atEnd = !line.endedByNewline && line.bytes.isEmpty();
    // The carriage return is chopped only before a newline, so "pw\r\n" gives "pw" while a final
    // "pw\r" with no newline keeps it.
    if (line.endedByNewline && line.bytes.endsWith('\r'))
        line.bytes.chop(1);
    reading.password = QString::fromUtf8(line.bytes);
    return reading;
}

void writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        done += count;
    }
}

// Echo off for its lifetime; the saved settings come back on every path.
class EchoOff {
public:
    // Only a descriptor whose settings could be read counts as a terminal and has them restored.
    explicit EchoOff(int fd) : m_fd(fd) { m_active = ::tcgetattr(fd, &m_saved) == 0; }
    ~EchoOff() {
        if (m_active)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

    bool isTerminal() const { return m_active; }
    bool engage() {
        termios quiet = m_saved;
        // Clears echo of characters, erasures and newline, while canonical mode keeps line
        // editing. TCSAFLUSH discards input typed before the prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        quiet.c_lflag |= ICANON;
        return ::tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
    }

private:
    int m_fd;
    termios m_saved = {};
    bool m_active = false;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

PasswordReading askWithEchoOff(int tty, const QString &prompt, int wakeFd) {
    EchoOff echo(tty);
    if (!echo.isTerminal())
        return ended(PasswordReading::End::noTerminal,
                     QStringLiteral("/dev/tty is not a terminal"));
    if (!echo.engage())
        return ended(
            PasswordReading::End::failed,
            QStringLiteral("cannot turn off echo on the terminal: %1").arg(systemReason(errno)));
    writeAll(tty, prompt.toUtf8());
    PasswordReading reading = readPassword(tty, wakeFd);
    // Echo hides the user's Enter, so a newline is written to end the prompt line, whatever the
    // reading's outcome.
    writeAll(tty, QByteArrayLiteral("\n"));
    return reading;
}

} // namespace

PasswordReading readPasswordFromStdin(int wakeFd) {
    return readPassword(STDIN_FILENO, wakeFd);
}

PasswordReading readPasswordFromTerminal(const QString &prompt, int wakeFd) {
    const Descriptor tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (tty.get() < 0)
        return ended(
            PasswordReading::End::noTerminal,
            QStringLiteral("no terminal to ask for the password (%1); use --password-stdin")
                .arg(systemReason(errno)));
    return askWithEchoOff(tty.get(), prompt, wakeFd);
}

} // namespace qvn::cli
