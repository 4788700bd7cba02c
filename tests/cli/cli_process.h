#pragma once

// Runs the built qvnproof program for the command-line tests: through QProcess
// (in a session of its own, so without a controlling terminal), or on a
// pseudo-terminal that is its controlling terminal.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

namespace qvn::test {

// Tests land in bin/tests/, the program in bin/.
inline QString qvnproofProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../qvnproof");
}

struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;

    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

inline void configureQvnproof(QProcess &process, const QProcessEnvironment &environment) {
    process.setProgram(qvnproofProgram());
    process.setProcessEnvironment(environment);
    // A new session has no controlling terminal: /dev/tty cannot be opened.
    process.setChildProcessModifier([] { ::setsid(); });
}

inline CliRun finishRun(QProcess &process, int timeoutMs) {
    CliRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
    }
    run.crashed = run.crashed || process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Runs qvnproof with `arguments`, feeding `input` on standard input.
inline CliRun
runQvnproof(const QStringList &arguments, const QByteArray &input = {},
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
            int timeoutMs = 120000) {
    QProcess process;
    configureQvnproof(process, environment);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    return finishRun(process, timeoutMs);
}

// qvnproof on a pseudo-terminal that is its controlling terminal and its
// standard input, output and error. The test keeps the terminal's other end
// open, so that it can read the terminal's settings after the program ended.
class PtyProcess {
public:
    PtyProcess() = default;
    PtyProcess(const PtyProcess &) = delete;
    PtyProcess &operator=(const PtyProcess &) = delete;
    ~PtyProcess() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        closeFd(m_master);
        closeFd(m_slave);
    }

    bool start(const QStringList &arguments) {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return false;
        std::vector<QByteArray> storage{QFile::encodeName(qvnproofProgram())};
        for (const QString &argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0)
            execOnTerminal(argv.data());
        return m_pid > 0;
    }

    // Reads until `needle` has appeared in the output; false on timeout or end.
    bool waitFor(const QByteArray &needle, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!m_output.contains(needle) && clock.elapsed() < timeoutMs)
            pump(50);
        return m_output.contains(needle);
    }

    void write(const QByteArray &bytes) {
        [[maybe_unused]] auto n = ::write(m_master, bytes.constData(), bytes.size());
    }

    // Waits for the program's end and returns its exit code (128 + signal when
    // killed, -1 on timeout); the output read so far is in `output()`.
    int wait(int timeoutMs = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (!m_ended && clock.elapsed() < timeoutMs) {
            pump(50);
            reap();
        }
        while (pump(0)) {
        }
        return m_ended ? m_exitCode : -1;
    }

    const QByteArray &output() const { return m_output; }

    bool echoOn() const {
        termios settings = {};
        return ::tcgetattr(m_slave, &settings) == 0 && (settings.c_lflag & ECHO);
    }

    pid_t pid() const { return m_pid; }

private:
    static void closeFd(int &fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // In the child: only async-signal-safe calls until exec.
    [[noreturn]] void execOnTerminal(char **argv) {
        ::setsid();
        ::ioctl(m_slave, TIOCSCTTY, 0);
        ::dup2(m_slave, 0);
        ::dup2(m_slave, 1);
        ::dup2(m_slave, 2);
        ::close(m_master);
        if (m_slave > 2)
            ::close(m_slave);
        ::execv(argv[0], argv);
        ::_exit(127);
    }

    // Reads what is there within `timeoutMs`; false when nothing came.
    bool pump(int timeoutMs) {
        pollfd fd = {m_master, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0 || !(fd.revents & POLLIN))
            return false;
        char buffer[4096];
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        m_output.append(buffer, count);
        return true;
    }

    void reap() {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return;
        m_ended = true;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int m_master = -1;
    int m_slave = -1;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_exitCode = -1;
    QByteArray m_output;
};

} // namespace qvn::test
