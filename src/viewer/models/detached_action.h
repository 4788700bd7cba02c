#pragma once

#include <qcoro/qcorotask.h>

namespace qvn {

// Runs an action that the views started and nobody awaits. A failure that
// the models let through ends the action and is reported on the debug
// output ("Could not <action>: <why>"); the program goes on.
void runDetached(QCoro::Task<> task, const char *action);

} // namespace qvn
