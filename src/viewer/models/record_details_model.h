#pragma once

#include "verifier/checks/record_details.h"

#include "verifier/session/viewer_session.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// The open package's record details, in display order, for the details
// panel: all of them, or only those the record's signature covers, or only
// those it does not; each marked with what the Signature check (run as the
// package opened) makes of it, and a heading that says it for the section.
// Made by the panel over the session it is handed.
class RecordDetailsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qvn::ViewerSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Coverage coverage READ coverage WRITE setCoverage NOTIFY coverageChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(QColor headingColor READ headingColor NOTIFY headingChanged)
    Q_PROPERTY(QString note READ note NOTIFY headingChanged)

public:
    enum class Coverage { All, Covered, NotCovered };
    Q_ENUM(Coverage)
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LabelRole,
        ValueRole,
        LocalTimeRole,
        CoveredRole,
        SignedRole,
        MarkRole,
        MarkColorRole
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    ViewerSession *session() const { return m_session; }
    void setSession(ViewerSession *session);
    Coverage coverage() const { return m_coverage; }
    void setCoverage(Coverage coverage);
    int count() const { return int(m_entries.size()); }
    // The section's heading: for covered values, what the Signature check
    // made of the signature (none when there is no record); for the others,
    // that the signature does not cover them.
    QString heading() const { return m_heading; }
    QColor headingColor() const { return m_headingColor; }
    // A line under the heading: the Signature line's own words, or that the
    // package has no record at all.
    QString note() const { return m_note; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The capture time in the viewer's zone: "… (your local time)"; else empty.
    static QString localTimeText(const RecordDetail &entry);
    // What the panel says of an entry, and in which colour.
    static QString markOf(const RecordDetail &entry, RecordSignatureState state);
    static QColor markColorOf(const RecordDetail &entry, RecordSignatureState state);
    // The covered values' heading for each state; empty without a record.
    static QString headingFor(RecordSignatureState state);

signals:
    void sessionChanged();
    void coverageChanged();
    void countChanged();
    void headingChanged();

private:
    void _refresh();

    QPointer<ViewerSession> m_session;
    Coverage m_coverage = Coverage::All;
    QList<RecordDetail> m_entries;
    RecordSignatureState m_state = RecordSignatureState::noRecord;
    QString m_heading;
    QColor m_headingColor;
    QString m_note;
    void _setHeading(const std::optional<RecordDetails> &details);
};

} // namespace qvn
