#pragma once

#include "verifier/checks/record_details.h"

#include "verifier/session/viewer_session.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qvn {


// The open package's record details, in display order, for the details
// panel: all of them, or only those the owner's signature covers, or only
// those it does not. Made by the panel over the session it is handed.
class RecordDetailsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qvn::ViewerSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Coverage coverage READ coverage WRITE setCoverage NOTIFY coverageChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Coverage { All, Covered, NotCovered };
    Q_ENUM(Coverage)
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, ValueRole, LocalTimeRole, CoveredRole, MarkRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    ViewerSession *session() const { return m_session; }
    void setSession(ViewerSession *session);
    Coverage coverage() const { return m_coverage; }
    void setCoverage(Coverage coverage);
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The capture time in the viewer's zone: "… (your local time)"; else empty.
    static QString localTimeText(const RecordDetail &entry);
    // What the panel says of an entry's coverage.
    static QString markOf(const RecordDetail &entry);

signals:
    void sessionChanged();
    void coverageChanged();
    void countChanged();

private:
    void _refresh();

    QPointer<ViewerSession> m_session;
    Coverage m_coverage = Coverage::All;
    QList<RecordDetail> m_entries;
};

} // namespace qvn
