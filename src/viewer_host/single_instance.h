#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

namespace qvn::host {

// One program per user: the first launch listens on a local socket in a private
// per-user directory; a later launch hands its file arguments to it there and
// ends. The listening side accepts, reads and acknowledges on a thread of its
// own, so that a later launch gets its answer even while the running program's
// main thread is busy (loading its window, laying out a long text); the paths
// then reach `pathsReceived` on the main thread. Used from the main thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this program runs and listens for later launches
        forwarded, // a running program took the paths: end this one
        alone,     // no safe place for the socket, or the running program did not answer
    };

    // How long each side waits for the other's message once connected.
    static constexpr int defaultReceiveTimeoutMs = 5000;

    // $XDG_RUNTIME_DIR when it is a directory of ours with mode 0700, else
    // "quorvane-viewer-<uid>" under the temporary directory, made 0700 and
    // checked to be ours and no link. Empty when neither is safe.
    static QString socketDirectory();

    explicit SingleInstance(QString directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    QString socketPath() const;
    void setReceiveTimeout(int milliseconds) { m_receiveTimeoutMs = milliseconds; }

    // Forwards `absolutePaths` to a running program, or else starts listening
    // (replacing a socket that a crashed run left behind).
    Role start(const QStringList &absolutePaths, int connectTimeoutMs = 1000);

signals:
    // A later launch forwarded these paths (possibly none).
    void pathsReceived(const QStringList &paths);

private:
    class Listener;
    enum class Forward { none, done, unanswered };
    Forward _forward(const QStringList &paths, int connectTimeoutMs);
    bool _listen();
    void _stopListening();

    QString m_directory;
    int m_receiveTimeoutMs = defaultReceiveTimeoutMs;
    std::unique_ptr<QThread> m_thread;
};

} // namespace qvn::host
