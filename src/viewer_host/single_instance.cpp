#include "single_instance.h"

#include "forwarded_paths.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn::host {

namespace {

bool isPrivateDirectory(const QString &path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString privateTempDirectory() {
    const QString path = QDir::tempPath() + QStringLiteral("/quorvane-viewer-%1").arg(::geteuid());
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateDirectory(path) ? path : QString();
}

} // namespace

QString SingleInstance::socketDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateDirectory(runtime))
        return runtime;
    return privateTempDirectory();
}

SingleInstance::SingleInstance(QString directory, QObject *parent)
    : QObject(parent), m_directory(std::move(directory)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const {
    return m_directory + QStringLiteral("/quorvane-viewer.socket");
}

SingleInstance::Role SingleInstance::start(const QStringList &absolutePaths, int connectTimeoutMs) {
    if (m_directory.isEmpty())
        return Role::alone;
    // Two launches at once must not both decide to listen.
    QLockFile lock(m_directory + QStringLiteral("/quorvane-viewer.lock"));
    lock.tryLock(3 * connectTimeoutMs);
    switch (_forward(absolutePaths, connectTimeoutMs)) {
    case Forward::done:
        return Role::forwarded;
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::_accept);
    return m_server->listen(socketPath());
}

void SingleInstance::_accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { _read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(m_receiveTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

void SingleInstance::_read(QLocalSocket *socket) {
    QByteArray received = socket->property("received").toByteArray();
    received += socket->read(ForwardedPaths::maxMessageBytes + 1 - received.size());
    socket->setProperty("received", received);
    const ForwardedPaths::Decoded decoded = ForwardedPaths::decode(received);
    if (decoded.status == ForwardedPaths::Status::incomplete)
        return;
    if (decoded.status == ForwardedPaths::Status::malformed) {
        socket->abort();
        return;
    }
    QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr,
                        nullptr); // one message per connection
    socket->write(QByteArray(1, ForwardedPaths::acknowledgement));
    socket->disconnectFromServer();
    emit pathsReceived(decoded.paths);
}

} // namespace qvn::host
