/*
 * Ties the viewer window to one session. The constructor builds the host files helper and the
 * unlock, media, save, comparison and package-list models over the session. start() begins
 * following the session and the desktop's open requests; stop(), also run by the destructor,
 * releases the media and disconnects everything from the session. _onSession mirrors the verdict,
 * busy state, package name and error texts into properties, each notified only on a change.
 * Actions run as detached coroutines that use a local session pointer after each await, and check
 * a QPointer to the controller wherever they touch it again.
 */
#include "viewer/models/viewer_controller.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/base/program_version.h"
#include "verifier/session/viewer_session.h"
#include "verifier/session/worker_task.h"
#include "viewer/app/app_identity.h"
#include "viewer/models/comparison_model.h"
#include "viewer/models/detached_action.h"
#include "viewer/models/host_files.h"
#include "viewer/models/media_model.h"
#include "viewer/models/model_notify.h"
#include "viewer/models/save_model.h"
#include "viewer/models/session_follow.h"
#include "viewer/models/unlock_model.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace qvn {

ViewerController::ViewerController(ViewerSession &session, ViewerFileActions files, QObject *parent)
    : QObject(parent), m_session(&session), m_files(new HostFiles(std::move(files), this)),
      m_unlock(new UnlockModel(session, this)), m_media(new MediaModel(session, this)),
      m_save(new SaveModel(session, *m_files, this)),
      m_comparison(new ComparisonModel(session, *m_files, this)),
      m_packages(new PackageListModel(session, this)) {
    // Opening a package from the list empties the password field first, as choosing or reopening
    // one does.
    connect(m_packages, &PackageListModel::opening, m_unlock, &UnlockModel::forgetPassword);
}

ViewerController::~ViewerController() {
    stop();
}

void ViewerController::start() {
    // Runs once: after stop it cannot start again, so start after stop does nothing.
    if (m_started || m_stopped)
        return;
    m_started = true;
    followSession(*m_session, this, &ViewerController::_onSession);
    connect(m_session, &ViewerSession::filesChosen, this, &ViewerController::_onFilesChosen);
    // Files handed over before the window existed already gave a choice. Its notice shows at once,
    // and the packages among those files are found on a worker.
    if (m_session->lastChoice()) {
        m_notice = noticeFor(*m_session->lastChoice());
        runDetached(_listEarlierChoice(*m_session->lastChoice()), "list the packages opened");
    }
    const ViewerFileActions &actions = m_files->actions();
    if (actions.listenForOpens) {
        QPointer<ViewerController> self(this);
        ViewerSession *session = m_session;
        // Once the controller is gone or stopped, desktop opens still reach the session directly,
        // which opens only the first package.
        actions.listenForOpens([self, session](QStringList paths) {
            if (!self || self->m_stopped)
                return session->openFirstPackage(std::move(paths));
            return self->_openMany(std::move(paths));
        });
    }
    // Only when the host provides a way to fetch paths waiting to be opened; they arrive
    // asynchronously.
    if (actions.pendingOpenPaths)
        runDetached(_openPendingPaths(), "open the files the desktop asked for");
    // Syncs the properties with the session before any change signal arrives.
    _onSession();
}

void ViewerController::stop() {
    if (m_stopped)
        return;
    m_stopped = true;
    m_media->release();
    // Cuts the session's signals to the controller and to every child model, so no refresh slot
    // runs afterwards, although the models live on until their parent deletes them.
    disconnect(m_session, nullptr, this, nullptr);
    for (QObject *model :
         std::initializer_list<QObject *>{m_unlock, m_media, m_save, m_comparison, m_packages})
        disconnect(m_session, nullptr, model, nullptr);
}

QCoro::Task<> ViewerController::_openPendingPaths() {
    QPointer<ViewerController> self(this);
    const QStringList paths = co_await m_files->actions().pendingOpenPaths();
    // An empty list opens nothing.
    if (!self || m_stopped || paths.isEmpty())
        co_return;
    runDetached(_openMany(paths), "open the files the desktop asked for");
}

// Files handed over at once: every package among them joins the list, the
// first one opens. An open or unlock started meanwhile was asked for later:
// it wins over the open, not over the list.
QCoro::Task<> ViewerController::_openMany(QStringList files) {
    QPointer<ViewerController> self(this);
    ViewerSession *session = m_session;
    // Sampled before the worker scan. If the session became busy during the scan, that later
    // request wins and only the list grows. If it was busy already, the open still goes ahead.
    const bool wasBusy = session->busy();
    // The lambda captures its own copy of the list for the worker thread.
    auto find = [files] { return FoundPackages::among(files); };
    FoundPackages found = co_await runOnWorker(std::move(find));
    if (!self || m_stopped)
        co_return;
    m_packages->add(found.packages);
    if (!wasBusy && session->busy())
        co_return;
    co_await session->openChosenPackage(std::move(found.choice));
}

// Files the desktop handed over before the window was there: the first package
// among them is open already; the other packages join the list, and the
// notice names only the files that are no package.
QCoro::Task<> ViewerController::_listEarlierChoice(PackageChoice choice) {
    QPointer<ViewerController> self(this);
    // The package already open goes first, with the left-out files after it.
    QStringList files = choice.leftOut;
    if (choice.package)
        files.prepend(*choice.package);
    auto find = [files] { return FoundPackages::among(files); };
    FoundPackages found = co_await runOnWorker(std::move(find));
    if (!self || m_stopped)
        co_return;
    m_packages->add(found.packages);
    // The notice is replaced only when the scan picks the same package that is open; otherwise the
    // one set in start stays.
    if (choice.package && found.choice.package == choice.package)
        _setNotice(noticeFor(found.choice));
}

// ---- what the views read ----------------------------------------------------

QString ViewerController::checkingText() {
    return tr("Checking against its Quorvane record…");
}

QString ViewerController::statusText() const {
    return m_busy ? checkingText() : tr("SHA-256 · READY");
}

bool ViewerController::packageOpen() const {
    // A preview alone is not enough: the verdicts nothingOpen and notFound count as no open
    // package.
    return m_session->preview() && m_verdict != ProofVerdict::nothingOpen &&
           m_verdict != ProofVerdict::notFound;
}

QString ViewerController::windowTitle() const {
    // Without a package name, the window takes the application's name.
    return m_packageName.isEmpty() ? QString::fromLatin1(appName) : m_packageName;
}

// No package among one file "a.txt": that file is named. No package among 3 files: the count is
// given. A package with 0 others: empty. With 1 other: the singular sentence. With 2: "2 other
// files".
QString ViewerController::noticeFor(const PackageChoice &choice) {
    const qsizetype others = choice.leftOut.size();
    if (!choice.package) {
        if (others == 1)
            return tr("“%1” is not a .qvnproof package: only packages can be opened here.")
                .arg(displaySafeText(QFileInfo(choice.leftOut.constFirst()).fileName()));
        return tr("None of the %1 files is a .qvnproof package: only packages can be opened here.")
            .arg(others);
    }
    const QString name = displaySafeText(QFileInfo(*choice.package).fileName());
    if (others == 0)
        return QString();
    if (others == 1)
        return tr("Opened “%1”; 1 other file was not opened.").arg(name);
    return tr("Opened “%1”; %2 other files were not opened.").arg(name).arg(others);
}

// ---- following the session ---------------------------------------------------

void ViewerController::_onSession() {
    const ViewerSession &session = *m_session;
    const auto &preview = session.preview();
    const auto &error = session.error();
    // packageOpen depends on m_verdict, so it is read before the verdict is updated. If the
    // verdict stays but a preview appears or disappears, verdictChanged still fires so views
    // re-read packageOpen.
    const bool packageWasOpen = packageOpen();
    const bool verdictChange =
        setAndNotify(this, m_verdict, session.verdict(), &ViewerController::verdictChanged);
    if (!verdictChange && packageWasOpen != packageOpen())
        emit verdictChanged();
    setAndNotify(this, m_busy, session.busy(), &ViewerController::busyChanged);
    QString name;
    if (preview && preview->sourcePath)
        name = displaySafeText(QFileInfo(*preview->sourcePath).fileName());
    setAndNotify(this, m_packageName, name, &ViewerController::packageChanged);

    const QString errorText = error ? displaySafeText(*error, true) : QString();
    const bool formatFailure = session.errorKind() == PackageError::Kind::format;
    // Shown as an open failure only when no preview exists and the error is not of the format
    // kind; a format error appears only in errorText.
    const QString openFailure = error && !preview && !formatFailure ? errorText : QString();
    // Offered only for a package read from a path whose error is of the changed kind.
    const bool reopen =
        preview && preview->sourcePath && session.errorKind() == PackageError::Kind::changed;
    // The three texts share one signal, which is emitted once whichever of them changed.
    if (errorText != m_errorText || openFailure != m_openFailureText || reopen != m_offersReopen) {
        m_errorText = errorText;
        m_openFailureText = openFailure;
        m_offersReopen = reopen;
        emit errorChanged();
    }
}

void ViewerController::_setNotice(const QString &notice) {
    setAndNotify(this, m_notice, notice, &ViewerController::noticeChanged);
}

void ViewerController::_onFilesChosen() {
    _setNotice(noticeFor(*m_session->lastChoice()));
}

// ---- actions -----------------------------------------------------------------

void ViewerController::choosePackage() {
    runDetached(_choosePackage(), "open the chosen package");
}

QCoro::Task<> ViewerController::_choosePackage() {
    QPointer<ViewerController> self(this);
    // The notice is cleared before the dialog, even if the dialog is then cancelled.
    _setNotice(QString());
    ViewerSession *session = m_session;
    const std::optional<QString> path = co_await m_files->actions().pickProofPackage();
    if (!path || path->isEmpty())
        co_return;
    // The controller is checked before its model is touched; the open itself goes through the
    // local session pointer either way.
    if (self)
        m_unlock->forgetPassword();
    co_await session->openPackage(*path);
}

void ViewerController::reopen() {
    const auto &preview = m_session->preview();
    // A package without a source path cannot be opened again.
    if (!preview || !preview->sourcePath)
        return;
    m_unlock->forgetPassword();
    runDetached(m_session->openPackage(*preview->sourcePath), "open the package again");
}

void ViewerController::done() {
    runDetached(_done(), "finish with the package");
}

QCoro::Task<> ViewerController::_done() {
    ViewerSession *session = m_session;
    m_unlock->forgetPassword();
    co_await session->discardVerified();
    // The session is cleared only after the verified media has been discarded.
    session->clearForDone();
}

void ViewerController::escape() {
    // Esc cancels a running comparison first, an unlock only when no comparison runs, and
    // otherwise does nothing.
    if (m_comparison->running())
        m_comparison->cancel();
    else if (m_unlock->running())
        m_unlock->cancel();
}

bool ViewerController::acceptsDrop(const QList<QUrl> &urls) const {
    // While busy, every drop is refused; otherwise one local file is enough to accept it.
    if (m_busy)
        return false;
    return std::any_of(urls.cbegin(), urls.cend(),
                       [](const QUrl &url) { return url.isLocalFile(); });
}

QString ViewerController::dropHint(const QList<QUrl> &urls) const {
    const bool namedPackage = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) {
        // Only the name is checked here, case-insensitively; the content decides once the files
        // are dropped.
        return url.isLocalFile() &&
               url.fileName().endsWith(QLatin1String(".qvnproof"), Qt::CaseInsensitive);
    });
    if (namedPackage || !m_comparison->canCompare())
        return tr("Drop to open the package");
    // The files' headers are read only on the drop: one of them may still
    // turn out to be a package, which then opens.
    return tr("Drop to compare the file with this package's fingerprints");
}

void ViewerController::openFiles(const QList<QUrl> &urls) {
    QStringList files;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (!files.isEmpty())
        runDetached(_openDropped(files), "open the dropped files");
}

// With a package open, a drop that holds no package compares its first file
// with the package's media; any other drop opens as the chooser would.
QCoro::Task<> ViewerController::_openDropped(QStringList files) {
    QPointer<ViewerController> self(this);
    ViewerSession *session = m_session;
    // With nothing to compare against, a drop behaves like opening the chosen files.
    if (!m_comparison->canCompare()) {
        co_await _openMany(std::move(files));
        co_return;
    }
    auto find = [files] { return FoundPackages::among(files); };
    FoundPackages found = co_await runOnWorker(std::move(find));
    // An open or unlock started meanwhile was asked for later: it wins.
    if (!self || session->busy())
        co_return;
    // Checked again because the state may change during the scan. Only the first file is compared,
    // and the packages found are not added to the list.
    if (!found.choice.package && m_comparison->canCompare()) {
        _setNotice(QString());
        m_comparison->compareWith(files.constFirst());
        co_return;
    }
    m_packages->add(found.packages);
    co_await session->openChosenPackage(std::move(found.choice));
}

} // namespace qvn
