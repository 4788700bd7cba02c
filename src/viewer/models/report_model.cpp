/*
 * Saves PDF verification reports for the open package, alone or together with every checked
 * package of the package list. `_refresh` works out whether saving is possible and how many
 * packages are checked, and drops an outcome whose key no longer matches the open package and
 * media; it runs on session changes, on the list's checkedChanged, and from `setSession` and
 * `setPackages`. `_save` asks the host files for a destination, checks the key again after the
 * dialog, writes on a worker, and stores the result message under the key taken before the dialog.
 */
#include "viewer/models/report_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/report/verification_report.h"
#include "verifier/session/failure_text.h"
#include "verifier/session/save_name.h"
#include "verifier/session/viewer_session.h"
#include "verifier/session/worker_task.h"
#include "viewer/app/app_identity.h"
#include "viewer/models/detached_action.h"
#include "viewer/models/host_files.h"
#include "viewer/models/session_follow.h"
#include "viewer/report/report_file.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace qvn {

namespace {

// The three verdicts of a finished check; only these allow a report to be saved.
bool showsVerdict(ProofVerdict verdict) {
    return verdict == ProofVerdict::match || verdict == ProofVerdict::notConfirmed ||
           verdict == ProofVerdict::changed;
}

} // namespace

void ReportModel::setSession(ViewerSession *session) {
    if (!switchSession(this, m_session, session, &ReportModel::_refresh))
        return;
    emit sessionChanged();
    _refresh();
}

void ReportModel::setFiles(HostFiles *files) {
    if (files == m_files)
        return;
    m_files = files;
    emit filesChanged();
}

void ReportModel::setSavedTo(const QString &savedTo) {
    if (savedTo == m_savedTo)
        return;
    m_savedTo = savedTo;
    emit savedToChanged();
}

void ReportModel::setPackages(PackageListModel *packages) {
    if (packages == m_packages)
        return;
    // The old list's connections to this model go before the new list is hooked up, so only one
    // list drives `_refresh`.
    if (m_packages)
        disconnect(m_packages, nullptr, this, nullptr);
    m_packages = packages;
    if (m_packages)
        connect(m_packages, &PackageListModel::checkedChanged, this, &ReportModel::_refresh);
    emit packagesChanged();
    _refresh();
}

QString ReportModel::saveAllLabel() const {
    return tr("Save report of all %1 checked packages…").arg(m_checkedPackages);
}

QString ReportModel::message() const {
    return m_outcome ? displaySafeText(m_outcome->message, true) : QString();
}

// Names the open package and its verification: source path and verified media serial joined by a
// newline, e.g. "p\n3"; empty without a preview.
QString ReportModel::_key() const {
    if (!m_session || !m_session->preview())
        return {};
    return m_session->preview()->sourcePath.value_or(QString()) + QLatin1Char('\n') +
           QString::number(m_session->verifiedMediaSerial());
}

void ReportModel::_refresh() {
    // Saving needs a preview whose verdict is one of the three shown, with nothing running.
    const bool canSave = m_session && m_session->preview() && showsVerdict(m_session->verdict()) &&
                         !m_session->busy();
    const bool stale = m_outcome && m_outcome->key != _key();
    const int checked = m_packages ? m_packages->checkedCount() : 0;
    // Emits stateChanged only when a flag, the count or the outcome changed.
    if (canSave == m_canSave && !stale && checked == m_checkedPackages)
        return;
    m_canSave = canSave;
    m_checkedPackages = checked;
    if (stale)
        m_outcome.reset();
    emit stateChanged();
}

QString ReportModel::saveName(const QString &packagePath) {
    // completeBaseName keeps all but the last suffix: "a.b.zip" gives "a.b-report.pdf";
    // safeSaveName is also handed a fallback name.
    const QString base = QFileInfo(packagePath).completeBaseName();
    return safeSaveName(base + QStringLiteral("-report.pdf"),
                        QStringLiteral("verification-report.pdf"));
}

QString ReportModel::saveAllName(int count) {
    // E.g. 3 gives "verification-report-3-packages.pdf".
    return QStringLiteral("verification-report-%1-packages.pdf").arg(count);
}

void ReportModel::save() {
    runDetached(_save(false), "save the verification report");
}

void ReportModel::saveAll() {
    runDetached(_save(true), "save the report of every checked package");
}

// The report of the package shown now, as the session has it (with where its
// media was saved); with `all`, in the list of every checked package's report.
QList<VerificationReport> ReportModel::_reports(const QString &package, bool all) const {
    const VerificationReport shown = VerificationReport::fromSession(
        *m_session, package, m_savedTo.isEmpty() ? std::nullopt : std::optional(m_savedTo),
        QString::fromLatin1(appName));
    // Without `all`, or with no package list, only the shown report goes out.
    if (!all || !m_packages)
        return {shown};
    QList<VerificationReport> reports = m_packages->reports();
    // The list's copy of the shown package is swapped for the fresh one, which carries
    // `m_savedTo`; the others stay as kept when their verdict came.
    for (VerificationReport &report : reports)
        if (report.package == package)
            report = shown;
    return reports;
}

QCoro::Task<> ReportModel::_save(bool all) {
    // Returns without doing anything unless saving is allowed, files are set, the preview has a
    // source path and, with `all`, saving all is allowed.
    if (!m_canSave || !m_files || !m_session->preview()->sourcePath || (all && !canSaveAll()))
        co_return;
    QPointer<ReportModel> self(this);
    // Both are guarded because the save dialog is awaited and either object may be destroyed
    // meanwhile.
    QPointer<ViewerSession> session = m_session;
    const QString package = *session->preview()->sourcePath;
    const QString key = _key();
    const QString suggested = all ? saveAllName(m_checkedPackages) : saveName(package);
    const std::optional<QString> destination =
        co_await m_files->actions().chooseSavePath(suggested, QString());
    // A cancelled dialog (no or empty path) or a destroyed model or session ends without an
    // outcome.
    if (!self || !session || !destination || destination->isEmpty())
        co_return;
    // The package was closed or another one opened while the dialog was up.
    if (_key() != key)
        co_return;
    // The reports are built here, before the worker runs; the write lambda captures its own copies
    // of them and of the path.
    const QList<VerificationReport> reports = _reports(package, all);
    std::exception_ptr failure;
    // Any exception from writing is caught and turned into the failure text of the outcome.
    try {
        auto write = [reports, all, path = *destination] {
            if (all)
                writeVerificationReportsFile(reports, path);
            else
                writeVerificationReportFile(reports.constFirst(), path);
        };
        co_await runOnWorker(std::move(write));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The outcome carries the key from before the dialog, so `_refresh` drops it once another
    // package or media is shown.
    m_outcome = Outcome{key,
                        failure ? reportFailureText(failure)
                                : tr("Saved to %1").arg(QDir::toNativeSeparators(*destination)),
                        bool(failure)};
    emit stateChanged();
}

} // namespace qvn
