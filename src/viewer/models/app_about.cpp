/*
 * Hands the QML About box the program name, a "name version" title, a translated licence sentence
 * and the window's minimum size, each read from the program's identity and version definitions.
 */
#include "viewer/models/app_about.h"

#include "verifier/base/program_version.h"
#include "viewer/app/app_identity.h"

namespace qvn {

QString AppAbout::appName() {
    return QString::fromLatin1(qvn::appName);
}

QString AppAbout::aboutTitle() {
    return QStringLiteral("%1 %2").arg(appName(), programVersion());
}

QString AppAbout::licencesText() {
    return tr("Built with Qt 6 and libheif (GNU LGPL v3), OpenSSL 3 (Apache License 2.0), "
              "libsecp256k1 and QCoro (MIT License). The Inter and Space Mono typefaces are "
              "used under the SIL Open Font License 1.1.");
}

QSize AppAbout::minimumWindowSize() {
    return qvn::minimumWindowSize;
}

} // namespace qvn
