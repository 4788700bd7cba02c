#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace qvn::cli {

enum class Command { none, inspect, verify, compare };

// What the command line asks for. `help` with a command asks for that
// command's help; without one, for the general help.
struct CliOptions {
    Command command = Command::none;
    bool help = false;
    bool version = false;
    QString package;      // the first package
    QStringList packages; // verify: every package, in the order given
    QString file;         // compare: the loose file compared with the package's media
    bool json = false;
    bool passwordStdin = false;
    std::optional<QString> savePath;
    std::optional<int> jobs; // verify: packages checked at once; none: one per core
};

// The largest --jobs accepted.
inline constexpr int maxJobs = 64;

// A malformed command line. The message never repeats an argument that could
// be a secret typed in the wrong place (option values, extra arguments).
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString &message, Command command = Command::none)
        : std::runtime_error(message.toStdString()), m_message(message), m_command(command) {}
    const QString &message() const noexcept { return m_message; }
    // The command whose arguments were wrong, or none.
    Command command() const noexcept { return m_command; }

private:
    QString m_message;
    Command m_command;
};

// Parses the arguments after the program name. Raises UsageError.
CliOptions parseCliOptions(const QStringList &arguments);

QString commandName(Command command);

} // namespace qvn::cli
