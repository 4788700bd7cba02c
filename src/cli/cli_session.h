#pragma once

#include "verifier/session/viewer_session.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace qvn::cli {

// A failure that the session lets through, as the command line reports it:
// one line for standard error and the exit status.
struct RunFailure {
    int exitStatus = 0;
    QString message;
};

// The viewer's session, built as the viewer's entry builds it (a restorer with
// the default encryption handler). Whatever the run ends with, the session's
// private directories and verified media are removed with it.
class CliSession {
public:
    CliSession();
    ~CliSession();
    CliSession(const CliSession &) = delete;
    CliSession &operator=(const CliSession &) = delete;

    ViewerSession &session() { return *m_session; }
    const ViewerSession &session() const { return *m_session; }

    // Opens the package. A malformed package becomes session state (the
    // viewer's notFound); other failures are returned.
    QCoro::Task<std::optional<RunFailure>> open(QString path);
    // Unlocks the open package and, when it verified media, waits for the
    // media's facts; failures that the session lets through are returned.
    QCoro::Task<std::optional<RunFailure>> unlock(QString password, MediaOutput output);

private:
    std::unique_ptr<ViewerSession> m_session;
    QString m_packagePath;
};

// The failure of an open, an unlock or a save as the command line reports it.
// A file-system failure on `packagePath` means the package cannot be read.
RunFailure describeFailure(std::exception_ptr failure, const QString &packagePath);

} // namespace qvn::cli
