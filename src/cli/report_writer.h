#pragma once

#include "verifier/report/verification_report.h"

#include <QByteArray>

namespace qvn::cli {

// The name qvnproof gives its reports as the checking program.
inline constexpr const char *programName = "qvnproof";

// verify's text for people (package texts made safe to show), ending with a
// newline. Its JSON is verificationJson's.
QByteArray verifyText(const VerificationReport &report);

} // namespace qvn::cli
