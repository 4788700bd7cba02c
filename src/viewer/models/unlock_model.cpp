/*
 * Derives the unlock screen's state from the session. refresh recomputes the state properties
 * together and emits stateChanged only if one of them changed, while progress signals update a
 * separate fraction. Unlocks started here are counted, so `running` follows only those, and a
 * scope guard lowers the count when each one ends. Keyboard guidance compares the open package
 * with the one last focused and tells the password field to clear, focus or select all.
 */
#include "viewer/models/unlock_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/session/viewer_session.h"
#include "viewer/models/detached_action.h"
#include "viewer/models/session_follow.h"
#include "viewer/models/viewer_controller.h"

#include <QPointer>
#include <QScopeGuard>

namespace qvn {

UnlockModel::UnlockModel(ViewerSession &session, QObject *parent)
    : QObject(parent), m_session(&session) {
    followSession(*m_session, this, &UnlockModel::_onSession);
    connect(m_session, &ViewerSession::progressChanged, this, &UnlockModel::_onProgress);
    // When the latest choice holds a package, the field is emptied before it opens, so a typed
    // password does not carry over to it.
    connect(m_session, &ViewerSession::filesChosen, this, [this] {
        if (m_session->lastChoice()->package)
            emit clearPasswordField();
    });
}

QString UnlockModel::buttonLabel() const {
    return m_busy ? ViewerController::checkingText() : tr("Unlock");
}

void UnlockModel::refresh() {
    const auto &preview = m_session->preview();
    const bool busy = m_session->busy();
    // Busy from another operation, such as an open, does not count: one of this model's unlocks
    // must be in flight too.
    const bool running = busy && m_unlocksRunning > 0;
    const QString fingerprint = preview ? displaySafeText(preview->fingerprint) : QString();
    const QString slow = m_session->asksForSlowUnlock()
                             ? tr("This package asks for an unusually slow unlock.")
                             : QString();
    // Media of 100 MiB is over the 64 MiB threshold, so the bar shows while it unlocks; media of
    // exactly 64 MiB shows none.
    const bool progressVisible = running && preview && preview->length > progressBarMediaBytes;
    const bool canUnlock = preview && !busy;
    if (busy == m_busy && running == m_running && fingerprint == m_fingerprint &&
        slow == m_slowNotice && progressVisible == m_progressVisible && canUnlock == m_canUnlock)
        return;
    m_busy = busy;
    m_running = running;
    m_fingerprint = fingerprint;
    m_slowNotice = slow;
    m_progressVisible = progressVisible;
    m_canUnlock = canUnlock;
    emit stateChanged();
}

void UnlockModel::_onSession() {
    refresh();
    _guideKeyboard();
}

void UnlockModel::_onProgress() {
    const qint64 total = m_session->progressTotal();
    // Done over total: 3 of 4 gives 0.75. A total of zero or less gives 0 rather than dividing by
    // it.
    const qreal value = total > 0 ? qreal(m_session->progressDone()) / qreal(total) : 0.0;
    // Adding one to both sides lets the fuzzy comparison work when either value is zero; steps too
    // small to notice emit nothing.
    if (qFuzzyCompare(value + 1, m_progress + 1))
        return;
    m_progress = value;
    emit progressChanged();
}

// A package that was just opened, or a password that was just refused, sends
// the keyboard to the password field.
void UnlockModel::_guideKeyboard() {
    const auto &preview = m_session->preview();
    const bool busy = m_session->busy();
    // True only on the change where busy goes from true to false; m_wasBusy is updated on every
    // call, even when the check below returns early.
    const bool ended = std::exchange(m_wasBusy, busy) && !busy;
    if (!preview || busy)
        return;
    // The path and the header bytes tell packages apart (the head is shared, not copied).
    std::pair<QString, QByteArray> identity{preview->sourcePath.value_or(QString()), preview->head};
    // A different package empties the field and focuses it without selecting. For the same
    // package, only an operation that has just ended with a password error focuses it with
    // everything selected.
    if (identity != m_focusedFor) {
        m_focusedFor = std::move(identity);
        emit clearPasswordField();
        emit focusPasswordField(false);
    } else if (ended && m_session->errorKind() == PackageError::Kind::password) {
        emit focusPasswordField(true);
    }
}

void UnlockModel::unlock(const QString &password) {
    if (!m_canUnlock)
        return;
    runDetached(_unlock(password), "unlock the package");
}

QCoro::Task<> UnlockModel::_unlock(QString password) {
    QPointer<UnlockModel> self(this);
    // Raised before the first await, so the refresh that session changes trigger during the unlock
    // already sees `running`.
    ++m_unlocksRunning;
    // Runs on every exit of the coroutine, including an exception from the session's unlock. It
    // goes through `self` because the model may be gone by then, and it empties the field only
    // when verified media resulted.
    const auto finished = qScopeGuard([self] {
        if (!self)
            return;
        --self->m_unlocksRunning;
        self->refresh();
        if (self->m_session->verifiedMedia())
            emit self->clearPasswordField();
    });
    co_await m_session->unlock(std::move(password));
}

void UnlockModel::forgetPassword() {
    emit clearPasswordField();
}

void UnlockModel::cancel() {
    m_session->cancelUnlock();
}

} // namespace qvn
