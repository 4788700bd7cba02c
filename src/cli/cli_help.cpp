/*
 * Holds the fixed help texts of the qvnproof command line and the one-line hint printed after a
 * usage error. helpText picks a command's own text and falls back to the program text for
 * Command::none. versionText joins the program name with programVersion(). usageHint points at
 * either the general help or a command's help, named through commandName. The exit status numbers
 * in the texts are literals, not taken from the exit status constants, so a change to a status
 * code does not reach them.
 */
#include "cli_help.h"

#include "verifier/base/program_version.h"

namespace qvn::cli {

namespace {

// The general help, shown for a bare --help or -h. Its status list merges those of all three
// commands, with compare's differing meanings marked in parentheses.
QString programHelp() {
    return QStringLiteral(
        "Usage: qvnproof COMMAND [OPTIONS] PACKAGE [FILE]\n"
        "\n"
        "Checks a sealed proof package (.qvnproof) exactly as QuorvaneFile Viewer does.\n"
        "\n"
        "Commands:\n"
        "  inspect   Show what the package header says, without a password.\n"
        "  verify    Unlock the package (or several), check it and give the verdict.\n"
        "  compare   Tell whether FILE is the media whose fingerprint the package's\n"
        "            owner signed, without a password.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help (or a command's help after the command).\n"
        "  --version   Show the version.\n"
        "\n"
        "Exit status: 0 match (compare: the fingerprint the owner signed), 1 changed\n"
        "or not fully confirmed (compare: different bytes), 2 still locked, 3 not a\n"
        "valid package, 4 (compare) the fingerprint written in the package but no\n"
        "valid owner signature over it, 64 usage error, 65 malformed sealed contents,\n"
        "66 package (or compared file) unreadable, 70 internal failure, 73 --save\n"
        "destination not writable, 74 private temporary file or standard output not\n"
        "writable, 130 interrupted.\n"
        "With --json a report is printed for every package, failures included.\n");
}

// Only the statuses inspect can end with; 1, 2 and 4 do not appear.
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

// Documents both the single-package and many-package forms. The ranking 130, 64, 70, 74, 66, 65,
// 3, 2, 1 is how several packages fold into one exit status, so it has to be kept in step with the
// code that does that folding.
QString verifyHelp() {
    return QStringLiteral(
        "Usage: qvnproof verify [--json] [--password-stdin] [--save PATH] PACKAGE\n"
        "       qvnproof verify [--json] [--password-stdin] [--jobs N] PACKAGE...\n"
        "\n"
        "Unlocks the package, checks the decrypted media against its fingerprint and\n"
        "the owner signature of its proof record, and prints the check lines, what the\n"
        "file says about itself (its media facts, which are not checked) and the\n"
        "verdict. The password is asked for on the terminal without echo; it is never\n"
        "taken from an argument or the environment.\n"
        "\n"
        "With several packages, N are checked at once, each as a package alone is; the\n"
        "password is asked for once and tried on each. Reports come in the order the\n"
        "packages were given: a block per package starting \"Package: \", or with\n"
        "--json one JSON object per line. Then one summary line on standard error:\n"
        "how many match, changed, details, locked and failed.\n"
        "\n"
        "Options:\n"
        "  --json            Write one JSON object (per package) instead of text.\n"
        "  --password-stdin  Read the password from the first line of standard input;\n"
        "                    with several packages, each further line is tried in turn\n"
        "                    on the packages still locked.\n"
        "  --jobs N          Check N packages at once (default: one per processor).\n"
        "  --save PATH       Copy the verified media to PATH (match or details only;\n"
        "                    one package only).\n"
        "  -h, --help        Show this help.\n"
        "\n"
        "Exit status: 0 match, 1 changed or not fully confirmed, 2 still locked\n"
        "(wrong password), 3 not a valid package, 64 usage error, 65 malformed\n"
        "sealed contents (found when unlocking), 66 package unreadable, 70 internal\n"
        "failure, 73 --save destination not writable (or larger than ulimit -f allows),\n"
        "74 private temporary file or standard output not writable, 130 interrupted.\n"
        "With --json a report is printed for every package.\n"
        "With several packages: 0 only when every package matches, otherwise the most\n"
        "serious status among them, in this order: 130, 64, 70, 74, 66, 65, 3, 2, 1.\n");
}

// Status 4 appears only in this command's text: the file's fingerprint matches but no valid owner
// signature covers it.
QString compareHelp() {
    return QStringLiteral(
        "Usage: qvnproof compare [--json] PACKAGE FILE\n"
        "\n"
        "Tells whether FILE is the media whose fingerprint the owner of PACKAGE\n"
        "signed: the SHA-256 fingerprint of FILE is compared with the fingerprint in\n"
        "the package header and with the one in its proof record, and the owner's\n"
        "signature over the record is checked. Anyone can write a fingerprint into a\n"
        "package; only a confirmed signature vouches for it. No password is asked\n"
        "for and nothing is decrypted.\n"
        "\n"
        "Options:\n"
        "  --json      Write one JSON object instead of text.\n"
        "  -h, --help  Show this help.\n"
        "\n"
        "Exit status: 0 FILE has the fingerprint the owner signed (signature\n"
        "confirmed), 1 different bytes (or a package whose header and record name\n"
        "different media), 3 not a valid package, 4 FILE has the fingerprint written\n"
        "in the package but no valid owner signature covers it (no record, no\n"
        "signature, or one that fails), 64 usage error, 66 package or FILE\n"
        "unreadable, 70 internal failure, 130 interrupted.\n"
        "With --json a report is printed for every package, failures included.\n");
}

} // namespace

// The switch has no default, so every enumerator is handled by name. Command::none, and any value
// not listed, falls through to the program help.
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

// For example "qvnproof 1.2.3" followed by a newline, with the number taken from programVersion().
QString versionText() {
    return QStringLiteral("qvnproof %1\n").arg(programVersion());
}

// For a command the hint names it, e.g. "Try 'qvnproof verify --help'."; with none it points at
// the program's help.
QString usageHint(Command command) {
    if (command == Command::none)
        return QStringLiteral("Try 'qvnproof --help'.");
    return QStringLiteral("Try 'qvnproof %1 --help'.").arg(commandName(command));
}

} // namespace qvn::cli
