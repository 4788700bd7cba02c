#pragma once

#include "verifier/checks/record_links.h"

#include "verifier/session/viewer_session.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qvn {

// The web pages the open package's record details lead to (the map of a
// sealed position, the explorer's page of the anchoring transaction), for
// the details panel. A page opens in the browser only in two steps: `ask`
// puts the link's notice (what leaves the computer) before the user, and
// `confirm` opens it; `dismiss` drops it. Opening checks nothing online.
// Made by the panel over the session it is handed.
class RecordLinksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qvn::ViewerSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(QString askedLabel READ askedLabel NOTIFY askingChanged)
    Q_PROPERTY(QString askedNotice READ askedNotice NOTIFY askingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    enum Role { DetailKeyRole = Qt::UserRole + 1, LabelRole, UrlRole, SiteRole, NoticeRole };
    Q_ENUM(Role)
    // Opens a page in the browser; false when it could not.
    using Opener = std::function<bool(const QUrl &)>;

    explicit RecordLinksModel(QObject *parent = nullptr);

    ViewerSession *session() const { return m_session; }
    void setSession(ViewerSession *session);
    // By default the desktop's browser (QDesktopServices).
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    int count() const { return int(m_links.size()); }
    bool asking() const { return m_asked.has_value(); }
    QString askedLabel() const { return m_asked ? m_asked->label : QString(); }
    // What leaves the computer if the page opens.
    QString askedNotice() const { return m_asked ? m_asked->notice : QString(); }
    // Why the last confirmed page did not open, with its address; else empty.
    QString message() const { return m_message; }

    // Asks before opening the link in `row`: nothing leaves the computer yet.
    Q_INVOKABLE void ask(int row);
    // Opens the page asked for in the browser; a failure is said in `message`.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismiss();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString openFailedText(const QUrl &url);

signals:
    void sessionChanged();
    void countChanged();
    void askingChanged();
    void messageChanged();

private:
    void _refresh();
    void _setAsked(std::optional<RecordLink> link);
    void _setMessage(const QString &message);

    QPointer<ViewerSession> m_session;
    QList<RecordLink> m_links;
    std::optional<RecordLink> m_asked;
    QString m_message;
    Opener m_opener;
};

} // namespace qvn
