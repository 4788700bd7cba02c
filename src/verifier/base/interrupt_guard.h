#pragma once

#include <QObject>

class QSocketNotifier;

namespace qvn {

// Catches Ctrl+C (SIGINT) and SIGTERM, SIGHUP and SIGQUIT for the life of the
// object, so that a run (the verifier, or the desktop program at a logout or
// a closed terminal) can stop cleanly: the terminal is restored and no
// decrypted media is left behind. A signal sets a flag and wakes `wakeFd`
// (a pipe), which blocking reads poll beside their own descriptor, and the
// event loop turns it into `interruptRequested`. One instance at a time.
//
// A program whose worker threads may block for good (a read of a stalled
// network mount, a picture decode) asks with `leaveAtOnce` that an interrupt
// end the process right after `interruptRequested` has been handled:
// leaveNow removes what this run made (RunLeftovers) and exits with
// exitStatus(), without unwinding or waiting for any worker.
class InterruptGuard : public QObject {
    Q_OBJECT
public:
    // For the whole process, every guard from now on.
    static void leaveAtOnce();

    InterruptGuard();
    ~InterruptGuard() override;
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;

    bool interrupted() const;
    // 128 + the number of the first signal caught.
    int exitStatus() const;
    // Readable once a signal has been caught.
    int wakeFd() const;

signals:
    void interruptRequested();

private:
    void onWake();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace qvn
