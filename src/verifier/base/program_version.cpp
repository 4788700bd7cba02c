#include "verifier/base/program_version.h"

namespace qvn {

QString programVersion() {
    return QStringLiteral(QVN_VERSION);
}

} // namespace qvn
