/*
 * Picks the role of a launch and carries forwarded paths from later launches to the running one.
 * start takes a lock beside the socket and tries to connect and send the encoded paths. An
 * acknowledged send ends this launch, a connection without an acknowledgement leaves it alone, and
 * no connection at all makes it listen. Listening runs a Listener on its own QThread, which
 * gathers each connection's bytes, decodes them and acknowledges one whole message. It then hands
 * the paths to a queued call on this object's thread, which emits pathsReceived.
 */
#include "single_instance.h"

#include "forwarded_paths.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <functional>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn::host {

namespace {

// Uses lstat, so a symbolic link is judged as itself and fails S_ISDIR. The directory must belong
// to the effective user and have no group or other permission bits: mode 0700 passes, 0750 fails.
bool isPrivateDirectory(const QString &path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// An entry that already exists is accepted only after the same ownership and mode check, so one
// made by another user or with looser bits gives an empty path, and start then reports alone.
QString privateTempDirectory() {
    const QString path = QDir::tempPath() + QStringLiteral("/quorvane-viewer-%1").arg(::geteuid());
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateDirectory(path) ? path : QString();
}

} // namespace

QString SingleInstance::socketDirectory() {
    // An unset or relative XDG_RUNTIME_DIR falls through to the temporary directory.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateDirectory(runtime))
        return runtime;
    return privateTempDirectory();
}

// Lives on the listening thread: owns the server and its connections there.
class SingleInstance::Listener : public QObject {
public:
    using Receiver = std::function<void(const QStringList &)>;

    Listener(int receiveTimeoutMs, Receiver receiver)
        : m_receiveTimeoutMs(receiveTimeoutMs), m_receiver(std::move(receiver)) {}

    bool listen(const QString &path) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &Listener::_accept);
        return m_server->listen(path);
    }

private:
    void _accept() {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { _read(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Every accepted connection is cut after the receive timeout, whole message or not;
            // the socket is the timer's context, so a socket deleted earlier cancels it.
            QTimer::singleShot(m_receiveTimeoutMs, socket, [socket] {
                socket->abort();
                socket->deleteLater();
            });
        }
    }

    void _read(QLocalSocket *socket) {
        // Bytes so far are kept in a dynamic property of the socket, and each read is capped so
        // the total never passes one byte over the largest message the format allows.
        QByteArray received = socket->property("received").toByteArray();
        received += socket->read(ForwardedPaths::maxMessageBytes + 1 - received.size());
        socket->setProperty("received", received);
        const ForwardedPaths::Decoded decoded = ForwardedPaths::decode(received);
        // An incomplete message waits for the next readyRead; a sender that stops is ended by the
        // timeout.
        if (decoded.status == ForwardedPaths::Status::incomplete)
            return;
        if (decoded.status == ForwardedPaths::Status::malformed) {
            // A malformed message gets no acknowledgement, so the sender's _forward reports
            // unanswered.
            socket->abort();
            return;
        }
        // One message per connection.
        QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        // The acknowledgement goes out before the receiver runs, so the sending launch can end
        // without waiting on this program's main thread.
        socket->write(QByteArray(1, ForwardedPaths::acknowledgement));
        socket->disconnectFromServer();
        m_receiver(decoded.paths);
    }

    int m_receiveTimeoutMs;
    Receiver m_receiver;
    QLocalServer *m_server = nullptr;
};

SingleInstance::SingleInstance(QString directory, QObject *parent)
    : QObject(parent), m_directory(std::move(directory)) {}

SingleInstance::~SingleInstance() {
    _stopListening();
}

QString SingleInstance::socketPath() const {
    return m_directory + QStringLiteral("/quorvane-viewer.socket");
}

SingleInstance::Role SingleInstance::start(const QStringList &absolutePaths, int connectTimeoutMs) {
    if (m_directory.isEmpty())
        return Role::alone;
    // Two launches at once must not both decide to listen.
    QLockFile lock(m_directory + QStringLiteral("/quorvane-viewer.lock"));
    // The result of tryLock is ignored: after three connect timeouts (3 s by default) the launch
    // goes on without the lock. The lock is released when `lock` leaves scope, after listening has
    // started, so a launch that waited on it then finds the socket.
    lock.tryLock(3 * connectTimeoutMs);
    switch (_forward(absolutePaths, connectTimeoutMs)) {
    case Forward::done:
        return Role::forwarded;
    // Something accepted the connection but gave no acknowledgement, so this launch runs on its
    // own and leaves the socket alone.
    case Forward::unanswered:
        return Role::alone;
    case Forward::none:
        break;
    }
    return _listen() ? Role::primary : Role::alone;
}

SingleInstance::Forward SingleInstance::_forward(const QStringList &paths, int connectTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // A failed connection (no socket file, or nothing listening) counts as no running program.
    // Once connected, the write and the one-byte reply each get the receive timeout.
    if (!socket.waitForConnected(connectTimeoutMs))
        return Forward::none;
    socket.write(ForwardedPaths::encode(paths));
    const bool answered = socket.waitForBytesWritten(m_receiveTimeoutMs) &&
                          socket.waitForReadyRead(m_receiveTimeoutMs) &&
                          socket.read(1) == QByteArray(1, ForwardedPaths::acknowledgement);
    return answered ? Forward::done : Forward::unanswered;
}

bool SingleInstance::_listen() {
    // Nothing answered, so a socket file still there is a crashed run's.
    QLocalServer::removeServer(socketPath());
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("single-instance"));
    // Posted to this object, so the paths arrive on its thread; posts still
    // queued when it goes are dropped with it (the thread has ended by then).
    auto *listener = new Listener(m_receiveTimeoutMs, [this](const QStringList &paths) {
        // Runs on the listening thread; the lambda captures `paths` by value, so its own copy
        // crosses to the main thread.
        QMetaObject::invokeMethod(
            this, [this, paths] { emit pathsReceived(paths); }, Qt::QueuedConnection);
    });
    listener->moveToThread(m_thread.get());
    // The listener is deleted on its own thread once its event loop ends, taking the server and
    // its sockets, which are children of the server, with it.
    connect(m_thread.get(), &QThread::finished, listener, &QObject::deleteLater);
    m_thread->start();
    bool listening = false;
    // Blocks the main thread until listen has run on the listening thread; capturing `listening`
    // by reference relies on that block.
    QMetaObject::invokeMethod(
        listener, [&] { listening = listener->listen(socketPath()); },
        Qt::BlockingQueuedConnection);
    // A failed listen still stops and joins the thread, and start reports alone.
    if (!listening)
        _stopListening();
    return listening;
}

void SingleInstance::_stopListening() {
    if (!m_thread)
        return;
    // quit ends the thread's event loop and wait joins it, so no Listener code runs once this
    // object is gone.
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

} // namespace qvn::host
