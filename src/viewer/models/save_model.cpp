/*
 * Keeps the state behind saving a copy of the verified media. refresh runs on every session change
 * and clear: it recomputes whether a save may start and drops the last outcome once the session's
 * media serial moves on. save() runs a detached coroutine that asks for a destination, awaits the
 * session's copy and records an outcome tagged with the serial it started from. openFolder reads
 * that outcome's destination and reports any failure through the same outcomeChanged signal.
 */
#include "viewer/models/save_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/domain/export/proof_v2_codec.h"
#include "verifier/session/failure_text.h"
#include "verifier/session/save_name.h"
#include "verifier/session/viewer_session.h"
#include "viewer/models/detached_action.h"
#include "viewer/models/host_files.h"
#include "viewer/models/model_notify.h"
#include "viewer/models/session_follow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <exception>

namespace qvn {

SaveModel::SaveModel(ViewerSession &session, HostFiles &files, QObject *parent)
    : QObject(parent), m_session(&session), m_files(&files) {
    followSession(*m_session, this, &SaveModel::refresh);
}

QString SaveModel::message() const {
    return m_shown ? displaySafeText(m_shown->message, true) : QString();
}

void SaveModel::refresh() {
    setAndNotify(this, m_canSave, m_session->verifiedMedia() && !m_session->busy(),
                 &SaveModel::canSaveChanged);
    // An outcome belongs to one serial. Once the media shown has another serial, or there is none,
    // its message would describe a different file, so it is dropped.
    if (m_shown && m_shown->media != m_session->verifiedMediaSerial())
        _setOutcome(std::nullopt);
}

void SaveModel::_setOutcome(std::optional<Outcome> outcome) {
    m_shown = std::move(outcome);
    // A new outcome, or none, makes an earlier folder problem stale; both reach the view through
    // the one signal.
    m_folderProblem.clear();
    emit outcomeChanged();
}

void SaveModel::save() {
    runDetached(_save(), "save the verified media");
}

QCoro::Task<> SaveModel::_save() {
    // The session is kept in a local because the code after each co_await must not rely on this
    // model still existing.
    ViewerSession *session = m_session;
    const auto &media = session->verifiedMedia();
    if (!media)
        co_return;
    QPointer<SaveModel> self(this);
    // Taken before the dialog, so the outcome can be matched to the media it copied even if the
    // media changes during the dialog or the copy.
    const quint64 serial = session->verifiedMediaSerial();
    const std::optional<QString> destination = co_await m_files->actions().chooseSavePath(
        safeSaveName(media->downloadName, media->preview.mime, InnerMeta::defaultDownloadName()),
        media->preview.mime);
    // A cancelled dialog or an empty path ends here and leaves the last outcome as it was.
    if (!destination || destination->isEmpty())
        co_return;
    // The exception is kept rather than let out of the detached task, so a failed copy becomes the
    // failure message of the outcome.
    std::exception_ptr failure;
    try {
        co_await session->saveVerifiedMedia(*destination);
    } catch (...) {
        failure = std::current_exception();
    }
    // The media shown now is another one: its outcome is not this save's.
    if (!self || session->verifiedMediaSerial() != serial)
        co_return;
    _setOutcome(Outcome{serial,
                        failure ? saveFailureText(failure)
                                : tr("Saved to %1").arg(QDir::toNativeSeparators(*destination)),
                        bool(failure), *destination});
}

void SaveModel::openFolder() {
    if (!canOpenFolder())
        return;
    const QString folder = QFileInfo(m_shown->destination).absolutePath();
    // An injected opener takes precedence; without one the desktop decides.
    const bool opened = m_openFolder ? m_openFolder(QUrl::fromLocalFile(folder))
                                     : QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    const QString problem = opened ? QString()
                                   : tr("No file manager could open the folder. The copy is in %1.")
                                         .arg(displaySafeText(QDir::toNativeSeparators(folder)));
    // Emits only on a change: opening the same folder again with the same result notifies nothing.
    if (problem != m_folderProblem) {
        m_folderProblem = problem;
        emit outcomeChanged();
    }
}

} // namespace qvn
