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
#include "viewer/report/report_file.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace qvn {

namespace {

bool showsVerdict(ProofVerdict verdict) {
    return verdict == ProofVerdict::match || verdict == ProofVerdict::notConfirmed ||
           verdict == ProofVerdict::changed;
}

} // namespace

void ReportModel::setSession(ViewerSession *session) {
    if (session == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &ViewerSession::changed, this, &ReportModel::_refresh);
    connect(m_session, &ViewerSession::cleared, this, &ReportModel::_refresh);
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

QString ReportModel::message() const {
    return m_outcome ? displaySafeText(m_outcome->message, true) : QString();
}

QString ReportModel::_key() const {
    if (!m_session || !m_session->preview())
        return {};
    return m_session->preview()->sourcePath.value_or(QString()) + QLatin1Char('\n') +
           QString::number(m_session->verifiedMediaSerial());
}

void ReportModel::_refresh() {
    const bool canSave = m_session && m_session->preview() && showsVerdict(m_session->verdict()) &&
                         !m_session->busy();
    const bool stale = m_outcome && m_outcome->key != _key();
    if (canSave == m_canSave && !stale)
        return;
    m_canSave = canSave;
    if (stale)
        m_outcome.reset();
    emit stateChanged();
}

QString ReportModel::saveName(const QString &packagePath) {
    const QString base = QFileInfo(packagePath).completeBaseName();
    return safeSaveName(base + QStringLiteral("-report.pdf"),
                        QStringLiteral("verification-report.pdf"));
}

void ReportModel::save() {
    runDetached(_save(), "save the verification report");
}

QCoro::Task<> ReportModel::_save() {
    if (!m_canSave || !m_files || !m_session->preview()->sourcePath)
        co_return;
    QPointer<ReportModel> self(this);
    QPointer<ViewerSession> session = m_session;
    const QString package = *session->preview()->sourcePath;
    const QString key = _key();
    const std::optional<QString> destination =
        co_await m_files->actions().chooseSavePath(saveName(package), QString());
    if (!self || !session || !destination || destination->isEmpty())
        co_return;
    // The package was closed or another one opened while the dialog was up.
    if (_key() != key)
        co_return;
    const VerificationReport report = VerificationReport::fromSession(
        *session, package, m_savedTo.isEmpty() ? std::nullopt : std::optional(m_savedTo),
        QString::fromLatin1(appName));
    std::exception_ptr failure;
    try {
        auto write = [report, path = *destination] { writeVerificationReportFile(report, path); };
        co_await runOnWorker(std::move(write));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_outcome = Outcome{key,
                        failure ? reportFailureText(failure)
                                : tr("Saved to %1").arg(QDir::toNativeSeparators(*destination)),
                        bool(failure)};
    emit stateChanged();
}

} // namespace qvn
