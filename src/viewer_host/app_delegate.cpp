/*
 * Turns the desktop's open requests, whether file-open events, program arguments or URLs, into
 * local paths and hands them to the relay as one batch. URLs for which security-scoped access
 * starts are also handed to the relay to keep.
 */
#include "app_delegate.h"

#include "security_scoped_access.h"
#include "viewer_file_relay.h"

#include <QFileInfo>
#include <QFileOpenEvent>

namespace qvn::host {

namespace {

QString filePathOf(const QUrl &url) {
    // A URL that is not local falls back to its path part, so "x:/tmp/a" gives "/tmp/a".
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

} // namespace

AppDelegate::AppDelegate(ViewerFileRelay &relay, QObject *parent)
    : QObject(parent), m_relay(relay) {}

void AppDelegate::openUrls(const QList<QUrl> &urls) {
    QStringList paths;
    for (const QUrl &url : urls) {
        const QString path = filePathOf(url);
        if (path.isEmpty())
            continue;
        if (startSecurityScopedAccess(url))
            m_relay.keepScoped(url);
        paths.append(path);
    }
    m_relay.open(paths);
}

QString AppDelegate::absolutePathOf(const QString &argument) {
    // A "file:" argument that parses as a local URL gives its local path; anything else, a
    // malformed URL included, is resolved against the working directory.
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QFileInfo(argument).absoluteFilePath();
}

void AppDelegate::openPaths(const QStringList &arguments) {
    QList<QUrl> urls;
    for (const QString &argument : arguments)
        urls.append(QUrl::fromLocalFile(absolutePathOf(argument)));
    openUrls(urls);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FileOpen) {
        openUrls({static_cast<QFileOpenEvent *>(event)->url()});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qvn::host
