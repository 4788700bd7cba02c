#include "cli_help.h"

#include "verifier/base/program_version.h"

namespace qvn::cli {

namespace {

QString programHelp() {
    return QStringLiteral(
        "Usage: qvnproof COMMAND [OPTIONS] PACKAGE [FILE]\n"
        "\n"
        "Checks a sealed proof package (.qvnproof) exactly as QuorvaneFile Viewer does.\n"
        "\n"
        "Commands:\n"
        "  inspect   Show what the package header says, without a password.\n"
        "  verify    Unlock the package, check it and give the verdict.\n"
        "  compare   Tell whether FILE is the media sealed in the package, without a\n"
        "            password.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help (or a command's help after the command).\n"
        "  --version   Show the version.\n"
        "\n"
        "Exit status: 0 match (compare: the same bytes), 1 changed or not fully\n"
        "confirmed (compare: different bytes), 2 still locked, 3 not a valid package,\n"
        "64 usage error, 65 malformed sealed contents, 66 package (or compared file)\n"
        "unreadable, 70 internal failure, 73 --save destination not writable,\n"
        "74 private temporary file not writable, 130 interrupted.\n"
        "With --json a report is printed for every package, failures included.\n");
}

QString inspectHelp() {
    return QStringLiteral(
        "Usage: qvnproof inspect [--json] PACKAGE\n"
        "\n"
        "Shows what the package header says without decrypting anything: format\n"
        "version, media fingerprint, MIME type and length, key derivation, chunking,\n"
        "and the proof record's manifest with its hash, chain and anchoring.\n"
        "\n"
        "Options:\n"
        "  --json      Write one JSON object instead of text.\n"
        "  -h, --help  Show this help.\n"
        "\n"
        "Exit status: 0 read, 3 not a valid package, 64 usage error,\n"
        "66 package unreadable, 70 internal failure.\n");
}

QString verifyHelp() {
    return QStringLiteral(
        "Usage: qvnproof verify [--json] [--password-stdin] [--save PATH] PACKAGE\n"
        "\n"
        "Unlocks the package, checks the decrypted media against its fingerprint and\n"
        "the owner signature of its proof record, and prints the check lines, what the\n"
        "file says about itself (its media facts, which are not checked) and the\n"
        "verdict. The password is asked for on the terminal without echo; it is never\n"
        "taken from an argument or the environment.\n"
        "\n"
        "Options:\n"
        "  --json            Write one JSON object instead of text.\n"
        "  --password-stdin  Read the password from the first line of standard input.\n"
        "  --save PATH       Copy the verified media to PATH (match or details only).\n"
        "  -h, --help        Show this help.\n"
        "\n"
        "Exit status: 0 match, 1 changed or not fully confirmed, 2 still locked\n"
        "(wrong password), 3 not a valid package, 64 usage error, 65 malformed\n"
        "sealed contents (found when unlocking), 66 package unreadable, 70 internal\n"
        "failure, 73 --save destination not writable, 74 private temporary file not\n"
        "writable, 130 interrupted. With --json a report is printed for every package.\n");
}

QString compareHelp() {
    return QStringLiteral(
        "Usage: qvnproof compare [--json] PACKAGE FILE\n"
        "\n"
        "Tells whether FILE is, byte for byte, the media sealed in PACKAGE: the SHA-256\n"
        "fingerprint of FILE is compared with the fingerprint in the package header\n"
        "and with the one in its signed proof record. No password is asked for and\n"
        "nothing is decrypted.\n"
        "\n"
        "Options:\n"
        "  --json      Write one JSON object instead of text.\n"
        "  -h, --help  Show this help.\n"
        "\n"
        "Exit status: 0 the same bytes, 1 different bytes (or a package whose header\n"
        "and record name different media), 3 not a valid package, 64 usage error,\n"
        "66 package or FILE unreadable, 70 internal failure, 130 interrupted.\n"
        "With --json a report is printed for every package, failures included.\n");
}

} // namespace

QString helpText(Command command) {
    switch (command) {
    case Command::inspect:
        return inspectHelp();
    case Command::verify:
        return verifyHelp();
    case Command::compare:
        return compareHelp();
    case Command::none:
        break;
    }
    return programHelp();
}

QString versionText() {
    return QStringLiteral("qvnproof %1\n").arg(programVersion());
}

QString usageHint(Command command) {
    if (command == Command::none)
        return QStringLiteral("Try 'qvnproof --help'.");
    return QStringLiteral("Try 'qvnproof %1 --help'.").arg(commandName(command));
}

} // namespace qvn::cli
