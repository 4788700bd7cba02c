#pragma once

#include "verifier/session/viewer_session.h"
#include "viewer/models/host_files.h"
#include "viewer/models/package_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace qvn {

// "Save report…" under a verdict: whether a report may be saved now, and how
// the last save of a report of the package and media shown now ended. Made by
// the screen that offers it, over the session and the file dialogs it is
// handed, and told where the media was saved (which the report names).
class ReportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qvn::ViewerSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(qvn::HostFiles *files READ files WRITE setFiles NOTIFY filesChanged)
    Q_PROPERTY(QString savedTo READ savedTo WRITE setSavedTo NOTIFY savedToChanged)
    Q_PROPERTY(
        qvn::PackageListModel *packages READ packages WRITE setPackages NOTIFY packagesChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool canSaveAll READ canSaveAll NOTIFY stateChanged)
    Q_PROPERTY(QString saveAllLabel READ saveAllLabel NOTIFY stateChanged)

public:
    using QObject::QObject;

    ViewerSession *session() const { return m_session; }
    void setSession(ViewerSession *session);
    HostFiles *files() const { return m_files; }
    void setFiles(HostFiles *files);
    QString savedTo() const { return m_savedTo; }
    void setSavedTo(const QString &savedTo);
    // The packages of this window, whose reports saveAll() writes.
    PackageListModel *packages() const { return m_packages; }
    void setPackages(PackageListModel *packages);

    // A verdict is shown and nothing runs.
    bool canSave() const { return m_canSave; }
    QString message() const;
    bool failed() const { return m_outcome && m_outcome->failed; }
    // A report may be saved now and two packages or more of this window were checked.
    bool canSaveAll() const { return m_canSave && m_checkedPackages >= 2; }
    // "Save report of all 3 checked packages…".
    QString saveAllLabel() const;

    // "<package base name>-report.pdf".
    static QString saveName(const QString &packagePath);
    // "verification-report-<count>-packages.pdf".
    static QString saveAllName(int count);

    // Asks for a destination and writes the report there, off the interface
    // thread: JSON for a name ending in ".json", a PDF for any other.
    Q_INVOKABLE void save();
    // The same for one report covering every checked package of the window:
    // each as it was when its verdict came, the package shown now as it is.
    Q_INVOKABLE void saveAll();

signals:
    void sessionChanged();
    void filesChanged();
    void savedToChanged();
    void packagesChanged();
    void stateChanged();

private:
    struct Outcome {
        QString key; // the package and media it was made of
        QString message;
        bool failed = false;
    };
    QString _key() const;
    void _refresh();
    QCoro::Task<> _save(bool all);
    QList<VerificationReport> _reports(const QString &package, bool all) const;

    QPointer<ViewerSession> m_session;
    QPointer<HostFiles> m_files;
    QString m_savedTo;
    QPointer<PackageListModel> m_packages;
    int m_checkedPackages = 0;
    bool m_canSave = false;
    std::optional<Outcome> m_outcome;
};

} // namespace qvn
