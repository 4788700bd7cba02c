#pragma once

// Types of the verifier that the views name: registered here, since the
// verifier knows nothing of QML.

#include "verifier/checks/proof_verdict.h"
#include "verifier/session/viewer_session.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace qvn {

// The session, as the views hand it to the models they create
// (`CheckLinesModel { session: controller.session }`); they read nothing of it.
struct ViewerSessionForeign {
    Q_GADGET
    QML_FOREIGN(qvn::ViewerSession)
    QML_NAMED_ELEMENT(ViewerSession)
    QML_UNCREATABLE("The session is the program's")
};

// Registers the verdict the screen follows, `ProofVerdict.Match` in the views
// that import Quorvane.Verdicts. (The type registrar of Qt 6.4 cannot take a
// foreign namespace, and a type added by hand to the module Quorvane.Viewer
// keeps the module's own types from being registered.) Once per process,
// before the views load.
void registerVerdictType();

} // namespace qvn
