/*
 * Turns the session's comparison of a loose file with the open package into properties for the
 * views. refresh rebuilds one State from the session (whether a comparison may start, whether one
 * runs, the answer sentence and both fingerprints) and emits stateChanged only when that State
 * differs. Progress is kept apart in m_progress and follows comparisonProgressChanged, so progress
 * ticks never rebuild State. compareFile asks the host's file dialog for a path and hands it to
 * compareWith, which starts the session's comparison detached. The outcome is not read where it is
 * awaited; it comes back through the session and refresh.
 */
#include "viewer/models/comparison_model.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/checks/record_details.h"
#include "verifier/session/failure_text.h"
#include "verifier/session/viewer_session.h"
#include "viewer/models/detached_action.h"
#include "viewer/models/host_files.h"
#include "viewer/models/session_follow.h"

#include <QFileInfo>
#include <QPointer>

namespace qvn {

namespace {

// The outcome is the session's to show; its failures are in it, never raised.
QCoro::Task<> awaitComparison(QCoro::Task<std::optional<ComparisonOutcome>> comparison) {
    // The optional outcome is dropped here; refresh reads the answer from
    // session.shownComparison() instead.
    co_await std::move(comparison);
}

} // namespace

// refresh runs both through followSession and on comparisonChanged, while progress goes to its own
// slot so it can change without touching State.
ComparisonModel::ComparisonModel(ViewerSession &session, HostFiles &files, QObject *parent)
    : QObject(parent), m_session(&session), m_files(&files) {
    followSession(*m_session, this, &ComparisonModel::refresh);
    connect(m_session, &ViewerSession::comparisonChanged, this, &ComparisonModel::refresh);
    connect(m_session, &ViewerSession::comparisonProgressChanged, this,
            &ComparisonModel::_onProgress);
}

namespace {

// Why no confirmed owner signature covers the fingerprint: `sealed` when the
// sentence is about the sealed media (an unlock showed it).
QString unsignedReason(const CheckedLooseCopy &c, bool sealed) {
    // The cases are tried in order: no record fingerprint at all, then a record with no signature,
    // then a signature that fails, whose detail is quoted.
    if (!c.recordSha256)
        return sealed ? ComparisonModel::tr("no owner signature covers its fingerprint: the "
                                            "package has no proof record.")
                      : ComparisonModel::tr("no owner signature covers it: the package has no "
                                            "proof record.");
    if (c.signature.status == CheckStatus::absent)
        return sealed
                   ? ComparisonModel::tr(
                         "no owner signature covers its fingerprint: the record carries none.")
                   : ComparisonModel::tr("no owner signature covers it: the record carries none.");
    return sealed ? ComparisonModel::tr("the record's signature over its fingerprint does not "
                                        "hold: %1")
                        .arg(c.signature.detail)
                  : ComparisonModel::tr("the record's signature over it does not hold: %1")
                        .arg(c.signature.detail);
}

// Chooses among four cases in order: the file matches the package header, matches the record with
// a confirmed owner, matches the record with no owner, or matches neither.
QString recordDisagreesText(const CheckedLooseCopy &c) {
    if (c.matchesPackage)
        return ComparisonModel::tr("The package and its record name different media. This file "
                                   "has the fingerprint written in the package header, which no "
                                   "signature covers.");
    // An empty owner falls through to the next case, whose sentence quotes why the signature does
    // not hold.
    if (c.matchesRecord && !c.owner.isEmpty())
        return ComparisonModel::tr("The package and its record name different media. This file is "
                                   "the media whose fingerprint the owner %1 signed, not the media "
                                   "the package header names.")
            .arg(addressForDisplay(c.owner));
    if (c.matchesRecord)
        return ComparisonModel::tr("The package and its record name different media. This file "
                                   "has the fingerprint the record names, but the record's "
                                   "signature does not hold: %1")
            .arg(c.signature.detail);
    return ComparisonModel::tr("This file is neither the media the package header names nor the "
                               "media its record names.");
}

} // namespace

// recordDisagrees leaves the switch and reaches the shared recordDisagreesText call after it.
QString ComparisonModel::verdictText(const CheckedLooseCopy &c) {
    switch (c.match) {
    case LooseCopyMatch::signedFingerprint:
        // The "byte for byte" wording is used only once an unlock has shown the sealed media.
        if (c.sealedMediaShown)
            return tr("This file is the sealed media, byte for byte, and the owner %1 signed its "
                      "fingerprint (signature confirmed).")
                .arg(addressForDisplay(c.owner));
        return tr("This file is the media whose fingerprint the owner %1 signed (signature "
                  "confirmed).")
            .arg(addressForDisplay(c.owner));
    case LooseCopyMatch::unsignedFingerprint:
        if (c.sealedMediaShown)
            return tr("This file is the sealed media, byte for byte, but %1")
                .arg(unsignedReason(c, true));
        return tr("This file has the fingerprint written in this package, but %1")
            .arg(unsignedReason(c, false));
    case LooseCopyMatch::differentBytes:
        return tr("This file is not the media this package names: its fingerprint differs.");
    case LooseCopyMatch::recordDisagrees:
        break;
    }
    return recordDisagreesText(c);
}

// Marks an answer as present; a failed comparison fills only the file name and the failure text,
// and leaves both fingerprints empty.
ComparisonModel::State ComparisonModel::answerState(const ComparisonOutcome &shown) {
    State state;
    state.hasAnswer = true;
    state.fileName = displaySafeText(QFileInfo(shown.filePath).fileName());
    if (!shown.result) {
        state.failed = true;
        state.answer = displaySafeText(comparisonFailureText(shown.failure), true);
        return state;
    }
    state.answer = displaySafeText(verdictText(*shown.result), true);
    state.fileFingerprint = shown.result->fileSha256;
    state.packageFingerprint = displaySafeText(shown.result->packageSha256);
    return state;
}

// Starts from a default State when no comparison is shown, so hasAnswer and the answer fields
// clear.
void ComparisonModel::refresh() {
    const ViewerSession &session = *m_session;
    const ComparisonOutcome *shown = session.shownComparison();
    State state = shown ? answerState(*shown) : State();
    // A package counts as open only with a preview and a verdict that is neither notFound nor
    // nothingOpen.
    const bool packageOpen = session.preview() && session.verdict() != ProofVerdict::notFound &&
                             session.verdict() != ProofVerdict::nothingOpen;
    state.running = session.comparing();
    state.canCompare = packageOpen && !session.busy() && !state.running;
    // The bar shows only for files above progressBarCompareBytes: a 100 MiB file gets one, a 10
    // MiB file does not. The size is read only while running.
    state.progressVisible =
        state.running && session.comparison()->fileSize > progressBarCompareBytes;
    // The defaulted operator== compares every field, so an unchanged State does not make QML
    // re-read the properties.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

// A total of 0 while a comparison still runs resets progress to 0.0.
void ComparisonModel::_onProgress() {
    const qint64 total = m_session->comparisonTotal();
    // A comparison that ended keeps the progress it reached.
    if (total == 0 && !m_session->comparing())
        return;
    // For example, 32 of 128 bytes done gives 0.25.
    const qreal value = total > 0 ? qreal(m_session->comparisonDone()) / qreal(total) : 0.0;
    // qFuzzyCompare does not work when one value is zero, so both sides are shifted by 1.
    if (qFuzzyCompare(value + 1, m_progress + 1))
        return;
    m_progress = value;
    emit progressChanged();
}

void ComparisonModel::compareFile() {
    runDetached(_compareFile(), "compare a file with the package");
}

// canCompare is tested before the dialog opens, and again in compareWith once a path is back.
QCoro::Task<> ComparisonModel::_compareFile() {
    if (!canCompare())
        co_return;
    // The model may be destroyed while the dialog is open; self becomes null then and the
    // coroutine stops without touching members.
    QPointer<ComparisonModel> self(this);
    const std::optional<QString> path = co_await m_files->actions().pickFile();
    // No path, or an empty one, ends the action quietly.
    if (!self || !path || path->isEmpty())
        co_return;
    compareWith(*path);
}

void ComparisonModel::compareWith(const QString &path) {
    if (!canCompare())
        return;
    runDetached(awaitComparison(m_session->compareFile(path)), "compare a file with the package");
}

// Only forwards to the session; this model's state changes when the session signals.
void ComparisonModel::cancel() {
    m_session->cancelComparison();
}

} // namespace qvn
