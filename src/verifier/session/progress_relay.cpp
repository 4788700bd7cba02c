#include "verifier/session/progress_relay.h"

#include "verifier/session/session_work.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace qvn {

std::shared_ptr<UnlockControl>
relayedControl(QObject *receiver, std::function<void(qint64 done, qint64 total)> apply) {
    auto throttle = std::make_shared<session_work::ProgressThrottle>();
    QPointer<QObject> target(receiver);
    // Runs on the worker: the report is posted to the application object, which
    // lives as long as the run, and applied on its thread if `receiver` still
    // exists there.
    return std::make_shared<UnlockControl>(
        [throttle, target, apply = std::move(apply)](qint64 done, qint64 total) {
            QCoreApplication *application = QCoreApplication::instance();
            if (!application || !throttle->pass(done, total))
                return;
            QMetaObject::invokeMethod(
                application,
                [target, apply, done, total] {
                    if (target)
                        apply(done, total);
                },
                Qt::QueuedConnection);
        });
}

} // namespace qvn
