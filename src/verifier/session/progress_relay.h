#pragma once

#include "verifier/base/unlock_control.h"

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace qvn {

// The control of one operation that runs on the worker pool (an unlock, a
// comparison). The worker's progress reports pass a throttle (the first and
// the last, else at most one per percent or per 50 ms) and are then posted to
// the application's thread, where `apply` runs with them while `receiver`
// (an object of that thread) lives.
std::shared_ptr<UnlockControl> relayedControl(QObject *receiver,
                                              std::function<void(qint64 done, qint64 total)> apply);

} // namespace qvn
