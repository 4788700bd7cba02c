#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>

namespace qvn {

// Runs `work` once on the global thread pool and waits for it without blocking
// the calling event loop. A failure of `work` reaches the waiting coroutine as
// itself: QtConcurrent wraps a std::exception in QUnhandledException, which is
// unwrapped here.
template <typename Work> auto runOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    using Result = std::invoke_result_t<Work>;
    QFuture<Result> future = QtConcurrent::run(std::move(work));
    std::exception_ptr inner;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await future;
            co_return;
        } else {
            co_return co_await future;
        }
    } catch (const QUnhandledException &wrapped) {
        inner = wrapped.exception();
        if (!inner)
            throw;
    }
    std::rethrow_exception(inner);
}

} // namespace qvn
