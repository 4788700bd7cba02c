#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <optional>
#include <utility>

namespace qvn::test {

// Runs xdotool and returns its standard output, trimmed; empty on failure.
inline QString xdotool(const QStringList &arguments, int timeoutMs = 15000) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitCode() != 0) {
        qWarning().noquote() << "xdotool" << arguments.join(' ')
                             << "failed:" << process.readAllStandardError();
        process.kill();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// For diagnostics: another tool's output.
inline QString runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(15000);
    return QString::fromUtf8(process.readAll());
}

// The root window's id, in decimal.
inline QString rootWindow() {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)"))
            .match(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root")}));
    return match.hasMatch() ? QString::number(match.captured(1).toULongLong(nullptr, 16))
                            : QString();
}

// The real quorvane-viewer program, started with the trace hook on: its
// standard error lines ("open <path>", "screen <name>", "focus <name>") are
// collected as they come. With QVN_VIEWER_TRACE=clock in its environment the
// time each line starts with is kept apart (timeOf), and the lines read as
// without it.
class ViewerProcess {
public:
    static QString binary() {
#ifdef QVN_VIEWER_BINARY
        return QStringLiteral(QVN_VIEWER_BINARY);
#else
        return {};
#endif
    }

    explicit ViewerProcess(const QProcessEnvironment &environment)
        : m_clock(environment.value(QStringLiteral("QVN_VIEWER_TRACE")) == QLatin1String("clock")) {
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { _collect(); });
    }
    ~ViewerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList &arguments, const QString &workingDirectory = {}) {
        if (!workingDirectory.isEmpty())
            m_process.setWorkingDirectory(workingDirectory);
        m_process.start(binary(), arguments);
    }
    QProcess &process() {
        return m_process;
    }
    const QStringList &lines() const {
        return m_lines;
    }

    // How long a test waits for the program: long enough for a loaded machine
    // and the sanitizers; an event ends every wait sooner.
    static constexpr int defaultTimeoutMs = 60000;

    // Handles events until `done()` holds; false when the program ended or the
    // time ran out first.
    template <typename Done> bool waitFor(Done done, int timeoutMs = defaultTimeoutMs) {
        (void)QTest::qWaitFor([&] { return done() || m_process.state() == QProcess::NotRunning; },
                              timeoutMs);
        _collect();
        return done();
    }

    // Waits until a line equal to `line` arrives after the first `from` lines;
    // returns its index, or -1 when it does not come.
    int waitForLine(const QString &line, int from = 0, int timeoutMs = defaultTimeoutMs) {
        int found = -1;
        waitFor([&] { return (found = indexOf(line, from)) >= 0; }, timeoutMs);
        if (found < 0)
            _reportStall(QStringLiteral("the line \"%1\"").arg(line));
        return found;
    }

    // Waits until a line that starts with `prefix` arrives after the first
    // `from` lines; returns the rest of it, or nothing when it does not come.
    std::optional<QString> waitForLineStartingWith(const QString &prefix, int from = 0) {
        int found = -1;
        waitFor([&] {
            for (int i = from; i < m_lines.size() && found < 0; ++i) {
                if (m_lines[i].startsWith(prefix))
                    found = i;
            }
            return found >= 0;
        });
        if (found < 0) {
            _reportStall(QStringLiteral("a line starting with \"%1\"").arg(prefix));
            return std::nullopt;
        }
        return m_lines[found].mid(prefix.size());
    }

    // Waits until the program has ended.
    bool waitForExit(int timeoutMs = defaultTimeoutMs) {
        const bool ended =
            m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        _collect();
        if (!ended)
            _reportStall(QStringLiteral("the program to end"));
        return ended;
    }

    // The steady-clock time (microseconds) line `index` carried; -1 without one.
    qint64 timeOf(int index) const {
        return index >= 0 && index < m_times.size() ? m_times[index] : -1;
    }

    // Focuses the window, waits until the last focus line from line `from` on
    // names the password field (it takes the focus when the unlock screen
    // appears), replaces its text with the password and presses Enter.
    // Returns the index of the trace line from which to look for the outcome.
    int unlock(const QString &window, const QString &password, int from) {
        // Without a window manager the toolkit now and then misses the focus
        // event: give the focus to the root window and back until it takes.
        const auto hasField = [&] {
            return lastFocus(from).second == QLatin1String("focus passwordField");
        };
        bool focused = false;
        for (int attempt = 0; attempt < 12 && !focused; ++attempt) {
            if (attempt > 0)
                xdotool({"windowfocus", "--sync", rootWindow()});
            xdotool({"windowfocus", "--sync", window});
            focused = waitFor(hasField, 5000);
        }
        if (!focused) {
            qWarning().noquote() << "the password field never got the focus:\n"
                                 << m_lines.join('\n')
                                 << "\nX focus:" << xdotool({"getwindowfocus"})
                                 << "\nwindow:" << runTool("xwininfo", {"-id", window});
            return int(m_lines.size());
        }
        const int typed = int(m_lines.size());
        xdotool({"key", "ctrl+a", "BackSpace"}); // the field keeps its text across opens
        xdotool({"type", "--delay", "20", password});
        xdotool({"key", "Return"});
        return typed;
    }

    // How many focus lines came after `from`, and the last of them.
    std::pair<int, QString> lastFocus(int from) const {
        int count = 0;
        QString last;
        for (int i = from; i < m_lines.size(); ++i) {
            if (m_lines[i].startsWith(QLatin1String("focus "))) {
                ++count;
                last = m_lines[i];
            }
        }
        return {count, last};
    }

    int indexOf(const QString &line, int from = 0) const {
        for (int i = from; i < m_lines.size(); ++i) {
            if (m_lines[i] == line)
                return i;
        }
        return -1;
    }

    // The environment the program gets in tests: a private runtime directory
    // (so it finds no other running viewer) and the trace hook.
    static QProcessEnvironment environment(const QString &runtimeDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        // Its settings (the window's place, the last folder) stay in the test's folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtimeDir + QStringLiteral("/config"));
        env.insert(QStringLiteral("QVN_VIEWER_TRACE"), QStringLiteral("1"));
        return env;
    }

#ifdef QVN_BLOCKING_READS
    // Makes every read of `package` block for good (tests/preload/
    // blocking_reads.cpp); the first such read creates `marker`.
    static void blockReadsOf(QProcessEnvironment &env, const QString &package,
                             const QString &marker) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QVN_BLOCKING_READS));
        env.insert(QStringLiteral("QVN_BLOCK_READS_OF"), QFileInfo(package).canonicalFilePath());
        env.insert(QStringLiteral("QVN_BLOCK_READS_MARKER"), marker);
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    }
#endif

private:
    void _reportStall(const QString &awaited) {
        qWarning().noquote() << "waited for" << awaited << "; the program wrote:\n"
                             << m_lines.join('\n');
        _printThreads();
    }

    // Where a program that stopped making progress is: every thread's stack,
    // when gdb is at hand.
    void _printThreads() {
        if (m_process.state() != QProcess::Running ||
            QStandardPaths::findExecutable("gdb").isEmpty())
            return;
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {"-p", QString::number(m_process.processId()), "-batch",
                                          "-nx", "-ex", "thread apply all bt 25"});
        if (!gdb.waitForFinished(60000))
            gdb.kill();
        qWarning().noquote() << "the program's threads:\n" << gdb.readAllStandardOutput();
    }

    void _collect() {
        m_buffer += m_process.readAllStandardError();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            QString line = QString::fromLocal8Bit(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            qint64 time = -1;
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            bool timed = false;
            if (m_clock && space > 0)
                time = line.left(space).toLongLong(&timed);
            m_lines.append(timed ? line.mid(space + 1) : line);
            m_times.append(timed ? time : -1);
        }
    }

    bool m_clock = false;
    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
    QList<qint64> m_times;
};

} // namespace qvn::test
