#pragma once

#include "verifier/base/errors.h"

#include <QtGlobal>

#include <atomic>
#include <functional>

namespace qvn {

// Shared between the caller of an unlock and the worker that runs it: the caller
// may cancel at any time; the worker checks between blocks of key-derivation
// iterations and between chunks, and reports media bytes done out of the total.
class UnlockControl {
public:
    using ProgressFn = std::function<void(qint64 done, qint64 total)>;

    explicit UnlockControl(ProgressFn progress = {}) : m_progress(std::move(progress)) {}

    void cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return m_cancelled.load(std::memory_order_relaxed); }
    void throwIfCancelled() const {
        if (isCancelled())
            throw CancelledError();
    }
    void reportProgress(qint64 done, qint64 total) const {
        if (m_progress)
            m_progress(done, total);
    }

private:
    std::atomic<bool> m_cancelled{false};
    ProgressFn m_progress;
};

// Helpers that accept a missing control.
inline void throwIfCancelled(const UnlockControl *control) {
    if (control)
        control->throwIfCancelled();
}
inline void reportProgress(const UnlockControl *control, qint64 done, qint64 total) {
    if (control)
        control->reportProgress(done, total);
}

} // namespace qvn
