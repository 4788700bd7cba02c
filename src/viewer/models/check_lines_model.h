#pragma once

#include "verifier/checks/proof_check_result.h"

#include "verifier/session/viewer_session.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// What the checks found, for the verdict screens that show it: the File and
// Signature lines (never the Public record line, which says the same on
// every screen) with their colours, a line over them that sums them up, and
// the two fingerprints the File check compared. Made by the screen that
// shows it, over the session it is handed.
class CheckLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qvn::ViewerSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY linesChanged)
    Q_PROPERTY(QString recordedFingerprint READ recordedFingerprint NOTIFY linesChanged)
    Q_PROPERTY(QString computedFingerprint READ computedFingerprint NOTIFY linesChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, StatusRole, TextRole, ColorRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    ViewerSession *session() const { return m_session; }
    void setSession(ViewerSession *session);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString summary() const { return m_summary; }
    // What the File check held the media against: the package's fingerprint
    // when the media differs from it, else the record's.
    QString recordedFingerprint() const { return m_recorded; }
    // The fingerprint of the media as it was decrypted; empty when none was kept.
    QString computedFingerprint() const { return m_computed; }

    static QString summaryOf(const QList<ProofCheckResult> &checks);
    static QColor colorOf(CheckStatus status);

signals:
    void sessionChanged();
    void linesChanged();

private:
    void _refresh();

    QPointer<ViewerSession> m_session;
    QList<ProofCheckResult> m_lines;
    QString m_summary;
    QString m_recorded;
    QString m_computed;
};

} // namespace qvn
