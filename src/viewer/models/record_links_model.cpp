/*
 * Lists the links of the open preview's record and opens one in two steps: `ask` stores a link,
 * `confirm` hands its URL to the opener and keeps a failure message, `dismiss` drops the question.
 * `_refresh` rebuilds the list from the session and drops a pending question whose link left the
 * list.
 */
#include "viewer/models/record_links_model.h"

#include "viewer/models/session_follow.h"

#include <QDesktopServices>

namespace qvn {

RecordLinksModel::RecordLinksModel(QObject *parent)
    : QAbstractListModel(parent),
      m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {}

void RecordLinksModel::setSession(ViewerSession *session) {
    if (!switchSession(this, m_session, session, &RecordLinksModel::_refresh))
        return;
    emit sessionChanged();
    _refresh();
}

QString RecordLinksModel::openFailedText(const QUrl &url) {
    return tr("The browser could not be opened. The address is %1")
        .arg(url.toString(QUrl::FullyEncoded));
}

void RecordLinksModel::ask(int row) {
    if (row < 0 || row >= count())
        return;
    // A new question clears the message of the last failed open.
    _setMessage(QString());
    _setAsked(m_links.at(row));
}

void RecordLinksModel::confirm() {
    if (!m_asked)
        return;
    const QUrl url = m_asked->url;
    // The question is closed before opening, so it is gone whatever the opener returns; a false
    // return puts the address in `message`.
    _setAsked(std::nullopt);
    _setMessage(m_opener(url) ? QString() : openFailedText(url));
}

void RecordLinksModel::dismiss() {
    _setAsked(std::nullopt);
}

void RecordLinksModel::_setAsked(std::optional<RecordLink> link) {
    if (link == m_asked)
        return;
    m_asked = std::move(link);
    emit askingChanged();
}

void RecordLinksModel::_setMessage(const QString &message) {
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void RecordLinksModel::_refresh() {
    QList<RecordLink> links;
    // Links come from the preview and, when present, the verified media; without a session or
    // preview the list is empty.
    if (m_session && m_session->preview()) {
        const auto &media = m_session->verifiedMedia();
        links = recordLinksOf(*m_session->preview(), media ? &*media : nullptr);
    }
    // An unchanged list keeps the pending question and the message.
    if (links == m_links)
        return;
    // A question about a link that is gone is dropped with it.
    if (m_asked && !links.contains(*m_asked))
        _setAsked(std::nullopt);
    const int before = count();
    beginResetModel();
    m_links = std::move(links);
    endResetModel();
    // Any change of the list clears the failure message too.
    _setMessage(QString());
    if (before != count())
        emit countChanged();
}

int RecordLinksModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RecordLinksModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecordLink &link = m_links.at(index.row());
    switch (role) {
    case DetailKeyRole:
        return link.detailKey;
    case Qt::DisplayRole:
    case LabelRole:
        return link.label;
    case UrlRole:
        return link.url.toString(QUrl::FullyEncoded);
    case SiteRole:
        return link.site;
    case NoticeRole:
        return link.notice;
    }
    return {};
}

QHash<int, QByteArray> RecordLinksModel::roleNames() const {
    return {{DetailKeyRole, "detailKey"},
            {LabelRole, "label"},
            {UrlRole, "url"},
            {SiteRole, "site"},
            {NoticeRole, "notice"}};
}

} // namespace qvn
