#pragma once

#include <QString>

namespace qvn {

// What this run has made on disk that must not outlive it: the private
// folders of its unlocks and the staging files it writes under a name. The
// code that makes such a path lists it here and takes it off again once the
// path is gone or belongs to the user. A run that ends without unwinding (an
// interrupt that does not wait for a blocked worker: leaveNow) removes what is
// still listed. Thread-safe.
class RunLeftovers {
public:
    enum class Kind { file, folder };

    // Returns a ticket for `forget`; never 0.
    static quint64 add(const QString &path, Kind kind);
    // Takes the path off the list; 0 is ignored.
    static void forget(quint64 ticket);
    // Removes every listed path (a folder with what it holds, links removed,
    // never followed) and empties the list.
    static void removeAll() noexcept;
};

// Removes what RunLeftovers lists, flushes standard output and error, and
// ends the process with `status` at once: no destructors run and no worker
// thread is waited for, so a read blocked for good (a FIFO without a writer,
// a stalled network mount) cannot keep the program from ending.
[[noreturn]] void leaveNow(int status);

} // namespace qvn
