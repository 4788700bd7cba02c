#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <optional>

namespace qvn::test {

// The real quorvane-viewer program, started with the trace hook on: its
// standard error lines ("open <path>", "screen <name>", "focus <name>") are
// collected as they come.
class ViewerProcess {
public:
    static QString binary() {
#ifdef QVN_VIEWER_BINARY
        return QStringLiteral(QVN_VIEWER_BINARY);
#else
        return {};
#endif
    }

    explicit ViewerProcess(const QProcessEnvironment &environment) {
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
        env.insert(QStringLiteral("QVN_VIEWER_TRACE"), QStringLiteral("1"));
        return env;
    }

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
            m_lines.append(QString::fromLocal8Bit(m_buffer.left(end)));
            m_buffer.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_lines;
};

} // namespace qvn::test
