#pragma once

#include "verifier/report/verification_report.h"

#include <QByteArray>

namespace qvn::cli {

// The name qvnproof gives its reports as the checking program.
inline constexpr const char *programName = "qvnproof";

// verify's text for people (package texts made safe to show), ending with a
// newline. Its JSON is verificationJson's.
QByteArray verifyText(const VerificationReport &report);

// One package's block among several: "Package: " and the path as given, the
// package file's SHA-256 when the check read all of it, then verifyText.
QByteArray verifyBlockText(const VerificationReport &report);

} // namespace qvn::cli
