#pragma once

#include "verifier/channel/viewer_file_actions.h"
#include "verifier/checks/proof_verdict.h"
#include "verifier/session/package_choice.h"
#include "verifier/session/viewer_session.h"
#include "viewer/models/comparison_model.h"
#include "viewer/models/host_files.h"
#include "viewer/models/media_model.h"
#include "viewer/models/package_list_model.h"
#include "viewer/models/save_model.h"
#include "viewer/models/unlock_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace qvn {

// The window's root: which verdict the session adds up to (the screen follows
// it), the open package's name and the window's title, the last failure and
// notice, the actions that open and close packages, and the models that live
// as long as the window. Only the window and its screens see it; they hand
// its models and plain values to the components below, and the session and
// file dialogs to the models they create themselves.
class ViewerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer's app")

    Q_PROPERTY(qvn::verdicts::ProofVerdict verdict READ verdict NOTIFY verdictChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY busyChanged)
    Q_PROPERTY(bool packageOpen READ packageOpen NOTIFY verdictChanged)
    Q_PROPERTY(QString packageName READ packageName NOTIFY packageChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY packageChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString openFailureText READ openFailureText NOTIFY errorChanged)
    Q_PROPERTY(bool offersReopen READ offersReopen NOTIFY errorChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(qvn::ViewerSession *session READ session CONSTANT)
    Q_PROPERTY(qvn::HostFiles *files READ files CONSTANT)
    Q_PROPERTY(qvn::UnlockModel *unlock READ unlock CONSTANT)
    Q_PROPERTY(qvn::MediaModel *media READ media CONSTANT)
    Q_PROPERTY(qvn::SaveModel *save READ save CONSTANT)
    Q_PROPERTY(qvn::ComparisonModel *comparison READ comparison CONSTANT)
    Q_PROPERTY(qvn::PackageListModel *packages READ packages CONSTANT)

public:
    ViewerController(ViewerSession &session, ViewerFileActions files, QObject *parent = nullptr);
    ~ViewerController() override;

    // Follows the session, takes over the host's open requests and opens the
    // files the desktop asked for before; `stop` lets go of the player and of
    // the session. Each once.
    void start();
    void stop();

    ProofVerdict verdict() const { return m_verdict; }
    bool busy() const { return m_busy; }
    // What the package chooser's big button says beside its title.
    QString statusText() const;
    // A package is open on one of its screens (unlock, or a verdict).
    bool packageOpen() const;
    // The open package's file name, made safe to show; empty when none.
    QString packageName() const { return m_packageName; }
    // The package's name while one is open, else the program's. The desktop
    // adds the program's name after a document's.
    QString windowTitle() const;
    QString errorText() const { return m_errorText; }
    // Why an open failed, when the reason is not the package's format (which
    // the notFound screen words itself): a missing file, a folder, no access.
    QString openFailureText() const { return m_openFailureText; }
    // The open package changed on disk: the screen offers to open it again.
    bool offersReopen() const { return m_offersReopen; }
    // What happened to the last files handed over at once; empty when nothing to say.
    QString notice() const { return m_notice; }

    ViewerSession *session() const { return m_session; }
    HostFiles *files() const { return m_files; }
    UnlockModel *unlock() const { return m_unlock; }
    MediaModel *media() const { return m_media; }
    SaveModel *save() const { return m_save; }
    ComparisonModel *comparison() const { return m_comparison; }
    PackageListModel *packages() const { return m_packages; }

    static QString checkingText();
    // Which package opened and how many files were left out, or that none of
    // them is a package; empty when one package came alone.
    static QString noticeFor(const PackageChoice &choice);

    // The package chooser; the package open now, once more; back to the start.
    Q_INVOKABLE void choosePackage();
    Q_INVOKABLE void reopen();
    Q_INVOKABLE void done();
    // Esc below the views' own panels: stops a comparison, else an unlock.
    Q_INVOKABLE void escape();
    // Whether the window takes a drag of `urls` now: local files, nothing running.
    Q_INVOKABLE bool acceptsDrop(const QList<QUrl> &urls) const;
    // What dropping `urls` will do, as the drop highlight says it: open a
    // package, or (with a package open and no file named as a package among
    // them) compare the file with the open package's fingerprints.
    Q_INVOKABLE QString dropHint(const QList<QUrl> &urls) const;
    // Lists every package among dropped files, opens the first and says which
    // files are no package; with a package open, files among which there is
    // no package compare the first one with its media instead.
    Q_INVOKABLE void openFiles(const QList<QUrl> &urls);

signals:
    void verdictChanged();
    void busyChanged();
    void packageChanged();
    void errorChanged();
    void noticeChanged();

private:
    void _onSession();
    void _onFilesChosen();
    void _setNotice(const QString &notice);
    QCoro::Task<> _choosePackage();
    QCoro::Task<> _openPendingPaths();
    QCoro::Task<> _openDropped(QStringList files);
    QCoro::Task<> _openMany(QStringList files);
    QCoro::Task<> _listEarlierChoice(PackageChoice choice);
    QCoro::Task<> _done();

    ViewerSession *m_session;
    HostFiles *m_files;
    UnlockModel *m_unlock;
    MediaModel *m_media;
    SaveModel *m_save;
    ComparisonModel *m_comparison;
    PackageListModel *m_packages;
    bool m_started = false;
    bool m_stopped = false;
    ProofVerdict m_verdict = ProofVerdict::nothingOpen;
    bool m_busy = false;
    QString m_packageName;
    QString m_errorText;
    QString m_openFailureText;
    bool m_offersReopen = false;
    QString m_notice;
};

} // namespace qvn
