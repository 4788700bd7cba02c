/*
 * Runs coroutine tasks that nobody awaits and turns any exception they throw into one warning line
 * naming the action, so the program continues.
 */
#include "viewer/models/detached_action.h"

#include <QDebug>
#include <QString>

#include <exception>

namespace qvn {

namespace {

QCoro::Task<> reportFailures(QCoro::Task<> task, QString action) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Could not" << action + QStringLiteral(":") << e.what();
    } catch (...) {
        qWarning().noquote() << "Could not" << action + QStringLiteral(": unknown failure");
    }
}

} // namespace

void runDetached(QCoro::Task<> task, const char *action) {
    reportFailures(std::move(task), QString::fromLatin1(action));
}

} // namespace qvn
