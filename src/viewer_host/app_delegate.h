#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace qvn::host {

class ViewerFileRelay;

// Where the desktop's open requests arrive: QFileOpenEvent on the application
// (macOS), the program's file arguments and the ones a second launch forwards.
// Install it as an event filter on the application.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(ViewerFileRelay &relay, QObject *parent = nullptr);

    // Hands the files of `urls` to the relay as one batch, in the order given;
    // the app decides which of them is a package. The scheme is not looked at.
    void openUrls(const QList<QUrl> &urls);
    // The same for the program's file arguments: paths, made absolute against
    // the working directory, or "file:" URLs.
    void openPaths(const QStringList &arguments);
    static QString absolutePathOf(const QString &argument);

    // Closing the window ends the program.
    static bool shouldTerminateAfterLastWindowClosed() { return true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ViewerFileRelay &m_relay;
};

} // namespace qvn::host
