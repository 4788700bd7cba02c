/*
 * Registers the verdicts namespace in QML as uncreatable ProofVerdict; the function-local static
 * makes repeat calls register nothing.
 */
#include "viewer/models/qml_foreign.h"

namespace qvn {

void registerVerdictType() {
    static const int type = qmlRegisterUncreatableMetaObject(
        verdicts::staticMetaObject, "Quorvane.Verdicts", 1, 0, "ProofVerdict",
        QStringLiteral("A verdict is a value, made by the session"));
    Q_UNUSED(type);
}

} // namespace qvn
