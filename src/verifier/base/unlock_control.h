#pragma once

#include "verifier/base/errors.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace qvn {

// The package file as an unlock read it through to its end: the SHA-256 of
// exactly those bytes (64 lower-case hexadecimal digits) and their count.
struct PackageDigest {
    QString sha256;
    qint64 size = 0;

    friend bool operator==(const PackageDigest &, const PackageDigest &) = default;
};

// Shared between the caller of an unlock and the worker that runs it: the caller
// may cancel at any time; the worker checks between blocks of key-derivation
// iterations and between chunks, and reports media bytes done out of the total.
// A caller that asks for the package's digest gets it once the unlock has read
// the whole package, whatever its outcome after that.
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

    // Asked before the unlock starts.
    void askForPackageDigest() noexcept { m_wantsDigest = true; }
    bool wantsPackageDigest() const noexcept { return m_wantsDigest; }
    // Called by the worker, like reportProgress.
    void reportPackageDigest(PackageDigest digest) const {
        const std::lock_guard lock(m_mutex);
        m_digest = std::move(digest);
    }
    // None until the unlock has read the whole package.
    std::optional<PackageDigest> packageDigest() const {
        const std::lock_guard lock(m_mutex);
        return m_digest;
    }

private:
    std::atomic<bool> m_cancelled{false};
    ProgressFn m_progress;
    bool m_wantsDigest = false;
    mutable std::mutex m_mutex;
    mutable std::optional<PackageDigest> m_digest;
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
