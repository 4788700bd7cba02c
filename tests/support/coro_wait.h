#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace qvn::test {

// How a coroutine ended: its value (std::monostate for Task<>) or its failure.
template <typename T> struct Settled {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr failure;

    bool failed() const { return static_cast<bool>(failure); }
    void rethrow() const {
        if (failure)
            std::rethrow_exception(failure);
    }
    // The failure as the given type, or null when it ended otherwise.
    template <typename E> std::optional<E> failureAs() const {
        if (!failure)
            return std::nullopt;
        try {
            std::rethrow_exception(failure);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
    QString failureText() const {
        if (!failure)
            return {};
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
        return QStringLiteral("unknown failure");
    }
};

// Awaits `task` and records its end in `out`. Nothing escapes this coroutine,
// so it always finishes: QCoro::waitFor never returns when the task it waits
// for fails.
template <typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::shared_ptr<Settled<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value.emplace();
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

// Starts watching a running task; `done` turns true when it has ended (use QTRY_VERIFY).
template <typename T> std::shared_ptr<Settled<T>> launch(QCoro::Task<T> task) {
    auto out = std::make_shared<Settled<T>>();
    settleInto(std::move(task), out);
    return out;
}

// Runs the event loop until `task` has ended and returns how it ended.
template <typename T> Settled<T> settle(QCoro::Task<T> task) {
    auto out = std::make_shared<Settled<T>>();
    QCoro::waitFor(settleInto(std::move(task), out));
    return *out;
}

// Runs the event loop until `task` has ended; returns its value or rethrows its failure.
template <typename T> T await(QCoro::Task<T> task) {
    Settled<T> settled = settle(std::move(task));
    settled.rethrow();
    if constexpr (!std::is_void_v<T>)
        return std::move(*settled.value);
}

} // namespace qvn::test
