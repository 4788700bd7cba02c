/*
 * Keeps a process-wide list of paths, guarded by a mutex and keyed by increasing tickets. add
 * hands out a ticket, forget drops that entry, and removeAll takes the whole list under the lock
 * and deletes its paths in ticket order. leaveNow calls removeAll before it flushes and exits.
 */
#include "verifier/base/run_leftovers.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace qvn {

namespace {

struct Listed {
    QString path;
    RunLeftovers::Kind kind;
};

struct Registry {
    std::mutex mutex;
    quint64 lastTicket = 0;
    std::map<quint64, Listed> paths;
};

Registry &registry() {
    // Never destroyed: a path may be forgotten while static objects go.
    static Registry *const instance = new Registry;
    return *instance;
}

} // namespace

quint64 RunLeftovers::add(const QString &path, Kind kind) {
    Registry &listed = registry();
    const std::lock_guard lock(listed.mutex);
    // Pre-incrementing from 0 makes the first ticket 1, so 0 stays free as the value forget
    // ignores.
    const quint64 ticket = ++listed.lastTicket;
    listed.paths.emplace(ticket, Listed{path, kind});
    return ticket;
}

void RunLeftovers::forget(quint64 ticket) {
    if (ticket == 0)
        return;
    Registry &listed = registry();
    const std::lock_guard lock(listed.mutex);
    listed.paths.erase(ticket);
}

void RunLeftovers::removeAll() noexcept {
    Registry &listed = registry();
    std::map<quint64, Listed> paths;
    {
        const std::lock_guard lock(listed.mutex);
        // The files are removed after the lock is released, so other threads can add or forget
        // without waiting on the file system. Paths added meanwhile stay listed.
        paths = std::exchange(listed.paths, {});
    }
    try {
        for (const auto &[ticket, entry] : paths) {
            if (entry.kind == Kind::folder)
                QDir(entry.path).removeRecursively(); // removes links, never follows them
            else
                ::unlink(QFile::encodeName(entry.path).constData());
        }
    } catch (...) {
        // Out of memory while leaving: what is left stays.
    }
}

void leaveNow(int status) {
    RunLeftovers::removeAll();
    // _exit does not flush stdio buffers, so anything still buffered would be lost without these
    // calls.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

} // namespace qvn
