#include "viewer/models/record_details_model.h"

#include "verifier/session/viewer_session.h"

namespace qvn {

void RecordDetailsModel::setSession(ViewerSession *session) {
    if (session == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &ViewerSession::changed, this, &RecordDetailsModel::_refresh);
        connect(m_session, &ViewerSession::cleared, this, &RecordDetailsModel::_refresh);
    emit sessionChanged();
    _refresh();
}

void RecordDetailsModel::setCoverage(Coverage coverage) {
    if (coverage == m_coverage)
        return;
    m_coverage = coverage;
    emit coverageChanged();
    _refresh();
}

QString RecordDetailsModel::localTimeText(const RecordDetail &entry) {
    if (!entry.time)
        return {};
    return tr("%1 (your local time)")
        .arg(entry.time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString RecordDetailsModel::markOf(const RecordDetail &entry) {
    return entry.signedByOwner ? tr("Signed by the owner") : tr("Not covered by the signature");
}

void RecordDetailsModel::_refresh() {
    QList<RecordDetail> entries;
    if (m_session && m_session->preview()) {
        const auto &media = m_session->verifiedMedia();
        for (const RecordDetail &entry :
             RecordDetails::of(*m_session->preview(), media ? &*media : nullptr).entries) {
            if (m_coverage == Coverage::All ||
                entry.signedByOwner == (m_coverage == Coverage::Covered))
                entries.append(entry);
        }
    }
    if (entries == m_entries)
        return;
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (before != count())
        emit countChanged();
}

int RecordDetailsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RecordDetailsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecordDetail &entry = m_entries.at(index.row());
    switch (role) {
    case KeyRole:
        return entry.key;
    case LabelRole:
        return entry.label;
    case Qt::DisplayRole:
    case ValueRole:
        return entry.value;
    case LocalTimeRole:
        return localTimeText(entry);
    case CoveredRole:
        return entry.signedByOwner;
    case MarkRole:
        return markOf(entry);
    }
    return {};
}

QHash<int, QByteArray> RecordDetailsModel::roleNames() const {
    return {{KeyRole, "key"},           {LabelRole, "label"},     {ValueRole, "value"},
            {LocalTimeRole, "localTime"}, {CoveredRole, "covered"}, {MarkRole, "mark"}};
}

} // namespace qvn
