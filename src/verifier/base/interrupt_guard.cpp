/*
 * Carries termination signals into the Qt event loop through a pipe. The handler records the first
 * signal number and writes one byte to the pipe. A QSocketNotifier on the read end calls onWake,
 * which emits interruptRequested and, once leaveAtOnce has been called, ends the process with
 * leaveNow. The pipe, the caught signal and the saved handlers are globals, so only one guard may
 * exist at a time. The constructor creates the pipe before installing the handlers, and the
 * destructor restores the handlers before closing the pipe.
 */
#include "verifier/base/interrupt_guard.h"

#include "verifier/base/run_leftovers.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace qvn {

namespace {

constexpr std::array<int, 4> caughtSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t caughtSignal = 0;
std::atomic<bool> leavesAtOnce{false};
int wakePipe[2] = {-1, -1};
struct sigaction previousActions[caughtSignals.size()];

void onSignal(int signalNumber) {
    // Only the first signal is kept: after SIGINT then SIGTERM, exitStatus still reports 128 + 2 =
    // 130.
    if (caughtSignal == 0)
        caughtSignal = signalNumber;
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already wakes its reader.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

void installHandlers() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking read returns with EINTR
    for (std::size_t i = 0; i < caughtSignals.size(); ++i)
        sigaction(caughtSignals[i], &action, &previousActions[i]);
}

void restoreHandlers() {
    for (std::size_t i = 0; i < caughtSignals.size(); ++i)
        sigaction(caughtSignals[i], &previousActions[i], nullptr);
}

} // namespace

void InterruptGuard::leaveAtOnce() {
    leavesAtOnce = true;
}

InterruptGuard::InterruptGuard() {
    // With a non-blocking pipe, the handler's write fails on a full pipe instead of hanging inside
    // the signal handler.
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("Cannot create the interrupt pipe.");
    caughtSignal = 0;
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InterruptGuard::onWake);
    installHandlers();
}

InterruptGuard::~InterruptGuard() {
    restoreHandlers();
    delete m_notifier;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

bool InterruptGuard::interrupted() const {
    return caughtSignal != 0;
}

int InterruptGuard::exitStatus() const {
    return 128 + caughtSignal;
}

int InterruptGuard::wakeFd() const {
    return wakePipe[0];
}

void InterruptGuard::onWake() {
    // The pipe stays readable so that blocking reads keep seeing the request;
    // the notifier has done its part once.
    m_notifier->setEnabled(false);
    emit interruptRequested();
    if (leavesAtOnce)
        leaveNow(exitStatus());
}

} // namespace qvn
