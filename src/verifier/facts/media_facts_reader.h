#pragma once

#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/facts/media_facts_result.h"

#include <QString>

#include <atomic>
#include <memory>

namespace qvn {

// What one run of the reader may take. The reader process is killed when it
// runs longer than `timeoutMilliseconds` or writes more than `maxAnswerBytes`;
// the kernel stops it at `addressSpaceBytes` of memory or `cpuSeconds` of
// processor time.
struct MediaFactsLimits {
    int timeoutMilliseconds = 15'000;
    int cpuSeconds = 10;
    qint64 addressSpaceBytes = qint64(2) << 30;
    qint64 maxAnswerBytes = 256 * 1024;
};

// Reads what verified media says about itself with qvn-media-facts, a
// separate process: the file is handed to it open on descriptor 3 (so that it
// reads a file that has no other name just as well, and opens nothing by a
// name of its own), under the limits above, and its JSON answer is read with
// the strict JSON reader. Whatever the file holds, and whatever the reader
// does with it (a crash included), the caller gets a MediaFactsResult.
// Synchronous and free of mutable state: call it on a worker; concurrent calls
// do not interfere.
class MediaFactsReader {
public:
    static constexpr const char *programName = "qvn-media-facts";

    explicit MediaFactsReader(QString program, MediaFactsLimits limits = {});

    // The reader installed with the running program: beside it (a build
    // folder), or in the program's private library folder
    // (../lib/quorvane-viewer/). Without either, its reads end in noReader.
    static std::shared_ptr<const MediaFactsReader> installed();

    const QString &program() const { return m_program; }
    const MediaFactsLimits &limits() const { return m_limits; }

    // The facts of the file at `path` (a path the caller owns, "/proc/self/fd/N"
    // included), compared with the package `media` was unlocked from. Stops
    // early, as cancelled, once `cancelled` turns true.
    MediaFactsResult read(const QString &path, const VerifiedProofMedia &media,
                          const std::atomic<bool> *cancelled = nullptr) const;

private:
    MediaFactsResult _run(int descriptor, const VerifiedProofMedia &media,
                          const std::atomic<bool> *cancelled) const;

    QString m_program;
    MediaFactsLimits m_limits;
};

} // namespace qvn
