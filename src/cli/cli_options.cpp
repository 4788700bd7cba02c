/*
 * Turns the arguments after the program name into CliOptions or throws UsageError. parseCliOptions
 * looks at the first argument. A command name sends the rest to CommandParser, unless a help
 * option appears before "--". Anything else goes to programLevel, which accepts only a lone
 * --help, -h or --version. CommandParser splits options from operands in one pass, then checks the
 * operand count for the command. Option names in messages go through optionName, which drops any
 * "=value".
 */
#include "cli_options.h"

namespace qvn::cli {

namespace {

bool isHelpOption(const QString &argument) {
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// A lone "-" is an operand, so it can be given as a path; "-x" and "--x" are options.
bool isOption(const QString &argument) {
    return argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-");
}

// The option's name without any "=value", so that a value is never echoed.
QString optionName(const QString &argument) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // "--save=/a=b" gives "--save": the cut is at the first "=".
    return equals < 0 ? argument : argument.left(equals);
}

std::optional<Command> commandNamed(const QString &name) {
    if (name == QLatin1String("inspect"))
        return Command::inspect;
    if (name == QLatin1String("verify"))
        return Command::verify;
    if (name == QLatin1String("compare"))
        return Command::compare;
    return std::nullopt;
}

// True when a "--help" comes before any "--".
bool asksForHelp(const QStringList &arguments) {
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            return false;
        if (isHelpOption(argument))
            return true;
    }
    return false;
}

class CommandParser {
public:
    // Only a reference to the list is kept, so the list must outlive the parser; parseCliOptions
    // passes a local that lives through parse().
    CommandParser(Command command, const QStringList &arguments) : m_arguments(arguments) {
        m_options.command = command;
    }

    // m_index is a member because takeSave and valueOf move it forward to consume an option's
    // value. After "--", every later argument, including another "--", is an operand.
    CliOptions parse() {
        bool optionsEnded = false;
        for (m_index = 0; m_index < m_arguments.size(); ++m_index) {
            const QString &argument = m_arguments.at(m_index);
            if (!optionsEnded && argument == QLatin1String("--"))
                optionsEnded = true;
            else if (!optionsEnded && isOption(argument))
                takeOption(argument);
            else
                m_operands.append(argument);
        }
        // Operand counts are checked only after every argument is read, so options may come before
        // or after operands.
        if (m_options.command == Command::compare)
            takePackageAndFile();
        else if (m_options.command == Command::verify)
            takePackages();
        else
            takePackage();
        return m_options;
    }

private:
    [[noreturn]] void fail(const QString &message) const {
        throw UsageError(message, m_options.command);
    }

    // --save and --jobs are recognised only for verify. For other commands they reach flagNamed,
    // get null back and fail as unknown. "--json=x" fails as taking no value. A repeated --json or
    // --password-stdin is accepted silently.
    void takeOption(const QString &argument) {
        const QString name = optionName(argument);
        if (name == QLatin1String("--save") && m_options.command == Command::verify)
            return takeSave(argument);
        if (name == QLatin1String("--jobs") && m_options.command == Command::verify)
            return takeJobs(argument);
        bool *flag = flagNamed(name);
        if (!flag)
            fail(QStringLiteral("unknown option %1 for %2")
                     .arg(name, commandName(m_options.command)));
        if (name != argument)
            fail(QStringLiteral("option %1 takes no value").arg(name));
        *flag = true;
    }

    // The switch that `name` sets for this command, or null.
    bool *flagNamed(const QString &name) {
        if (name == QLatin1String("--json"))
            return &m_options.json;
        if (name == QLatin1String("--password-stdin") && m_options.command == Command::verify)
            return &m_options.passwordStdin;
        return nullptr;
    }

    // "--save=" and a trailing "--save" both fail. A separate next argument is taken as the path
    // even if it starts with "-".
    void takeSave(const QString &argument) {
        if (m_options.savePath)
            fail(QStringLiteral("--save is given more than once"));
        QString path;
        if (argument.startsWith(QLatin1String("--save=")))
            path = argument.mid(7);
        else if (m_index + 1 < m_arguments.size())
            path = m_arguments.at(++m_index);
        else
            fail(QStringLiteral("--save needs a destination path"));
        if (path.isEmpty())
            fail(QStringLiteral("--save needs a destination path"));
        m_options.savePath = path;
    }

    // The option's value: after "=" or the next argument.
    QString valueOf(const QString &argument, const QString &name) {
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
        if (m_index + 1 < m_arguments.size())
            return m_arguments.at(++m_index);
        return QString();
    }

    // "--jobs 0", "--jobs=65" (above maxJobs, 64) and "--jobs abc" all fail. The message states
    // the range and never the value given.
    void takeJobs(const QString &argument) {
        if (m_options.jobs)
            fail(QStringLiteral("--jobs is given more than once"));
        bool ok = false;
        const int jobs = valueOf(argument, QStringLiteral("--jobs")).toInt(&ok);
        if (!ok || jobs < 1 || jobs > maxJobs)
            fail(QStringLiteral("--jobs needs a whole number from 1 to %1").arg(maxJobs));
        m_options.jobs = jobs;
    }

    // With --save only one operand is allowed. package mirrors the first entry of packages.
    void takePackages() {
        if (m_operands.isEmpty())
            fail(QStringLiteral("verify needs a package file"));
        if (m_options.savePath && m_operands.size() > 1)
            fail(QStringLiteral("--save takes one package file; %1 were given")
                     .arg(m_operands.size()));
        for (const QString &operand : m_operands)
            m_options.packages << nonEmpty(operand, QStringLiteral("package"));
        m_options.package = m_options.packages.first();
    }

    void takePackage() {
        if (m_operands.isEmpty())
            fail(QStringLiteral("%1 needs a package file").arg(commandName(m_options.command)));
        if (m_operands.size() > 1)
            fail(QStringLiteral("%1 takes one package file; %2 arguments were given")
                     .arg(commandName(m_options.command))
                     .arg(m_operands.size()));
        m_options.package = nonEmpty(m_operands.first(), QStringLiteral("package"));
    }

    void takePackageAndFile() {
        if (m_operands.size() < 2)
            fail(QStringLiteral("compare needs a package file and a file"));
        if (m_operands.size() > 2)
            fail(QStringLiteral("compare takes a package file and a file; %1 arguments were given")
                     .arg(m_operands.size()));
        m_options.package = nonEmpty(m_operands.at(0), QStringLiteral("package"));
        m_options.file = nonEmpty(m_operands.at(1), QStringLiteral("file"));
    }

    // Rejects an empty operand such as "".
    QString nonEmpty(const QString &path, const QString &what) const {
        if (path.isEmpty())
            fail(QStringLiteral("the %1 path is empty").arg(what));
        return path;
    }

    const QStringList &m_arguments;
    qsizetype m_index = 0;
    QStringList m_operands;
    CliOptions m_options;
};

// Reached only when the first argument is not a command. "--help x" and "--version x" fail. The
// command-line text in an unknown-command message is the first argument itself.
CliOptions programLevel(const QStringList &arguments) {
    const QString &first = arguments.first();
    CliOptions options;
    if (isHelpOption(first) && arguments.size() == 1) {
        options.help = true;
    } else if (first == QLatin1String("--version") && arguments.size() == 1) {
        options.version = true;
    } else if (isHelpOption(first) || first == QLatin1String("--version")) {
        throw UsageError(QStringLiteral("%1 takes no arguments").arg(first));
    } else if (isOption(first)) {
        throw UsageError(QStringLiteral("unknown option %1").arg(optionName(first)));
    } else {
        throw UsageError(QStringLiteral("unknown command '%1'").arg(first));
    }
    return options;
}

} // namespace

QString commandName(Command command) {
    switch (command) {
    case Command::inspect:
        return QStringLiteral("inspect");
    case Command::verify:
        return QStringLiteral("verify");
    case Command::compare:
        return QStringLiteral("compare");
    case Command::none:
        break;
    }
    return QStringLiteral("qvnproof");
}

// Emptiness is checked first, so arguments.first() below is valid.
CliOptions parseCliOptions(const QStringList &arguments) {
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("a command is needed"));
    const std::optional<Command> command = commandNamed(arguments.first());
    if (!command)
        return programLevel(arguments);
    const QStringList rest = arguments.mid(1);
    // A help request wins over every other argument, valid or not, before "--".
    if (asksForHelp(rest)) {
        CliOptions options;
        options.command = *command;
        options.help = true;
        return options;
    }
    return CommandParser(*command, rest).parse();
}

} // namespace qvn::cli
