#pragma once

#include <QString>

namespace qvn::test {

// Read-only test data made elsewhere (peer vectors and golden packages), kept
// under tests/data/.
QString testDataDir();
QString goldenDir();
QString wycheproofDir();

// The media facts reader built with the tests (tests land in bin/tests/, the
// reader in bin/).
QString mediaFactsProgram();

// Reads a whole file; fails the calling test's process with a clear message if it cannot.
QByteArray readFileOrDie(const QString &path);

} // namespace qvn::test
