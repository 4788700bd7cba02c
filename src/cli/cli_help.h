#pragma once

#include "cli_options.h"

#include <QString>

namespace qvn::cli {

// The help of one command, or the program's help for Command::none.
QString helpText(Command command);

// "qvnproof " and the version.
QString versionText();

// The hint that follows a usage error on standard error.
QString usageHint(Command command);

} // namespace qvn::cli
