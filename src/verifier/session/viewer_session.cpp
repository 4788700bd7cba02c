/*
 * Runs the viewer session's opens and unlocks as coroutines on the user-interface thread, handing
 * inspection, unlocking and deletion to workers. Each open or unlock first calls Impl::begin,
 * which cancels a running unlock and raises the generation; after every await the operation checks
 * that the session still exists and that its number is current before writing anything. startBusy
 * and endBusy bracket the work, and publishOpen or publishUnlock write the result into the
 * session's fields. An unlock snapshots what was shown so that a cancel can put it back, and
 * starts the media facts only after its verdict is published.
 */
#include "verifier/session/viewer_session.h"

#include "verifier/base/errors.h"
#include "verifier/checks/proof_checks.h"
#include "verifier/domain/export/private_folder.h"
#include "verifier/session/failure_text.h"
#include "verifier/session/media_facts_job.h"
#include "verifier/session/progress_relay.h"
#include "verifier/session/session_work.h"
#include "verifier/session/worker_task.h"

#include <QDir>
#include <QPointer>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qvn {

using namespace session_work;

namespace {

// The File and Signature lines of a successful unlock, then the Public record line.
// The File line judges the fingerprint of the media actually decrypted.
QList<ProofCheckResult> unlockedLines(const VerifiedProofMedia &media) {
    const ProofPackagePreview &preview = media.preview;
    // Stays empty when the package carries no record, so the File check is then handed no signed
    // fingerprint.
    std::optional<QString> signedFingerprint;
    if (preview.record)
        signedFingerprint = preview.record->manifest.media_sha256;
    return {ProofChecks::file(media.mediaSha256, preview.fingerprint, signedFingerprint),
            ProofChecks::signature(preview.record), ProofCheckLines::publicRecord()};
}

// Used after an integrity failure, when the unlock yielded no media: the File line is a fixed
// mismatch line, while the Signature line still judges the record.
QList<ProofCheckResult> mismatchLines(const ProofPackagePreview &preview) {
    return {ProofCheckLines::fileFingerprintMismatch(), ProofChecks::signature(preview.record),
            ProofCheckLines::publicRecord()};
}

// Wall-clock microseconds, used only to name the output file inside its fresh folder.
qint64 microsecondsSinceEpoch() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// What the screen showed before an unlock: a cancelled unlock restores it.
struct Shown {
    QList<ProofCheckResult> checks;
    std::optional<QString> error;
    std::optional<PackageError::Kind> errorKind;
    std::optional<PackageDigest> packageDigest;
    QDateTime checkedAt;
    QString changedFingerprint;
};

// Failures that the session words itself and does not raise.
bool isWordedBySession(const FailureText &failure) {
    // True only for a package failure of a kind other than fileSystem; a failure with no kind (no
    // package failure) or a file-system one is raised to the caller as well.
    return failure.kind && *failure.kind != PackageError::Kind::fileSystem;
}

} // namespace

// State that only the operation logic touches: the generation counter, the running unlock's
// control, this run's private folders and the media facts job.
struct ViewerSession::Impl {
    // Raised by every open and unlock as it starts. An operation changes the
    // session only while its number is still the current one.
    quint64 generation = 0;
    // The control of the running unlock while it is the latest operation.
    std::shared_ptr<UnlockControl> unlockControl;
    // The per-unlock directories made by this run, locked while it lives and
    // removed at quit.
    std::vector<std::unique_ptr<PrivateFolder>> unlockFolders;
    // The memory file of the latest unlock into memory; the facts keep it.
    std::shared_ptr<MemoryFile> unlockMemory;
    MediaFactsJob facts;

    bool isCurrent(quint64 operation) const { return generation == operation; }

    static quint64 begin(ViewerSession &session);
    static std::shared_ptr<UnlockControl> makeControl(ViewerSession &session, quint64 operation);
    static void applyProgress(ViewerSession &session, quint64 operation, qint64 done, qint64 total);
    static void setProgress(ViewerSession &session, qint64 done, qint64 total);
    static void startBusy(ViewerSession &session);
    static void endBusy(ViewerSession &session);
    static QString makeOutputPath(ViewerSession &session);
    static std::optional<KeptFileTarget> targetFor(ViewerSession &session,
                                                   const MediaOutput &output);
    static void setError(ViewerSession &session, const FailureText &failure);
    static void publishOpen(ViewerSession &session, const InspectOutcome &outcome,
                            const std::optional<ProofCheckResult> &signature, const QString &path);
    static void publishUnlock(ViewerSession &session, const UnlockOutcome &outcome,
                              const ProofPackagePreview &preview, const Shown &before);
    static void restore(ViewerSession &session, const Shown &before);
};

// Also drops the memory file of an earlier unlock into memory and zeroes the progress, then
// returns the raised number: with generation 4, it becomes 5, and an operation still holding 4 no
// longer publishes.
quint64 ViewerSession::Impl::begin(ViewerSession &session) {
    Impl &impl = *session.m_impl;
    // An overtaken unlock would publish nothing: stop it, so that its key
    // derivation does not keep a worker busy for nothing.
    if (impl.unlockControl)
        impl.unlockControl->cancel();
    // With the control gone, applyProgress drops any late report from the cancelled unlock.
    impl.unlockControl.reset();
    impl.unlockMemory.reset();
    setProgress(session, 0, 0);
    return ++impl.generation;
}

std::shared_ptr<UnlockControl> ViewerSession::Impl::makeControl(ViewerSession &session,
                                                                quint64 operation) {
    ViewerSession *target = &session;
    // Each progress report is tagged with this operation's number, so applyProgress can tell
    // reports of an overtaken unlock apart.
    return relayedControl(&session, [target, operation](qint64 done, qint64 total) {
        applyProgress(*target, operation, done, total);
    });
}

void ViewerSession::Impl::applyProgress(ViewerSession &session, quint64 operation, qint64 done,
                                        qint64 total) {
    const Impl &impl = *session.m_impl;
    // Reports count only while an unlock control is set and the operation is still the latest;
    // once unlock resets the control at its end, stray reports cannot move the progress off 0/0.
    if (impl.unlockControl && impl.isCurrent(operation))
        setProgress(session, done, total);
}

void ViewerSession::Impl::setProgress(ViewerSession &session, qint64 done, qint64 total) {
    // Emits only on an actual change, so identical reports cost no notification.
    if (session.m_progressDone == done && session.m_progressTotal == total)
        return;
    session.m_progressDone = done;
    session.m_progressTotal = total;
    emit session.progressChanged();
}

// Clears the error, its kind and the package digest so that a running operation shows none of the
// previous one's; the preview and check lines stay until the result is published.
void ViewerSession::Impl::startBusy(ViewerSession &session) {
    session.m_error.reset();
    session.m_errorKind.reset();
    session.m_packageDigest.reset();
    session.m_busy = true;
    emit session.changed();
}

void ViewerSession::Impl::endBusy(ViewerSession &session) {
    session.m_busy = false;
    emit session.changed();
}

// If the folder cannot be created the exception leaves targetFor, and unlock turns it into an
// other failure without starting the worker.
QString ViewerSession::Impl::makeOutputPath(ViewerSession &session) {
    // A fresh 0700 directory, locked so that a later run can tell it is ours.
    std::unique_ptr<PrivateFolder> folder = PrivateFolder::create();
    const QString path =
        QDir(folder->path())
            .filePath(QStringLiteral("verified-%1.bin").arg(microsecondsSinceEpoch()));
    // Kept so that cleanUpAtQuit can remove the folder; the path is built before ownership moves
    // into the list.
    session.m_impl->unlockFolders.push_back(std::move(folder));
    return path;
}

std::optional<KeptFileTarget> ViewerSession::Impl::targetFor(ViewerSession &session,
                                                             const MediaOutput &output) {
    using Access = PrivateFile::Access;
    using Durability = PrivateFile::Durability;
    switch (output.kind) {
    case MediaOutput::Kind::nowhere:
        return std::nullopt;
    // A chosen destination keeps the permissions the umask allows and is written durably, since it
    // is to stay at `path`.
    case MediaOutput::Kind::file:
        return KeptFileTarget{output.path, Access::asUmaskAllows, Durability::durable,
                              output.staging};
    case MediaOutput::Kind::memory:
        // No file at all: the unlock writes into unlockMemory.
        session.m_impl->unlockMemory = std::make_shared<MemoryFile>();
        return std::nullopt;
    case MediaOutput::Kind::privateFile:
        break;
    }
    // Reached for privateFile: an owner-only, throwaway file in a fresh private folder of this
    // run.
    return KeptFileTarget{makeOutputPath(session), Access::ownerOnly, Durability::throwaway,
                          output.staging};
}

void ViewerSession::Impl::setError(ViewerSession &session, const FailureText &failure) {
    session.m_error = failure.text;
    // A failure with no kind leaves errorKind empty, which marks it as no package failure.
    session.m_errorKind = failure.kind;
}

// A failed open leaves no package and no verdict, whatever was shown before.
void ViewerSession::Impl::publishOpen(ViewerSession &session, const InspectOutcome &outcome,
                                      const std::optional<ProofCheckResult> &signature,
                                      const QString &path) {
    session.m_checkedAt = QDateTime::currentDateTimeUtc();
    session.m_changedFingerprint.clear();
    // On success the check lines start over from the initial lines, and the error stays as
    // startBusy cleared it.
    if (outcome.preview) {
        session.m_preview = outcome.preview;
        session.m_recordSignature = signature;
        session.m_checks = ProofCheckLines::initialLines();
        return;
    }
    // On failure the preview and the record signature are dropped even if another package was open
    // before.
    session.m_preview.reset();
    session.m_recordSignature.reset();
    session.m_checks.clear();
    setError(session, packageFailureText(outcome.failure, path));
}

void ViewerSession::Impl::publishUnlock(ViewerSession &session, const UnlockOutcome &outcome,
                                        const ProofPackagePreview &preview, const Shown &before) {
    session.m_checkedAt = QDateTime::currentDateTimeUtc();
    // Copied in every case; a cancel overwrites it again through restore.
    session.m_changedFingerprint = outcome.changedFingerprint;
    // With media, the checks judge the decrypted fingerprint and the serial rises, telling this
    // media from any earlier one.
    if (outcome.media) {
        session.m_verifiedMedia = outcome.media;
        ++session.m_mediaSerial;
        session.m_checks = unlockedLines(*outcome.media);
        return;
    }
    // An other failure only sets the error text; the check lines stay as they were.
    if (outcome.failure) {
        setError(session,
                 packageFailureText(outcome.failure, preview.sourcePath.value_or(QString())));
        return;
    }
    // With neither media, failure nor shown error there is nothing to publish.
    if (!outcome.shown)
        return;
    setError(session, {outcome.shown->message(), outcome.shown->kind()});
    // Password shows the not-unlocked lines, integrity the mismatch lines, and format, changed and
    // fileSystem keep the current lines; a cancel restores even the error text set just above.
    switch (outcome.shown->kind()) {
    case PackageError::Kind::password:
        session.m_checks = ProofCheckLines::notUnlockedLines();
        break;
    case PackageError::Kind::integrity:
        session.m_checks = mismatchLines(preview);
        break;
    case PackageError::Kind::cancelled:
        restore(session, before);
        break;
    case PackageError::Kind::format:
    case PackageError::Kind::changed:
    case PackageError::Kind::fileSystem:
        break;
    }
}

// Leaves the preview and verified media alone: the unlock does not replace the preview, and media
// discarded before the unlock stays gone.
void ViewerSession::Impl::restore(ViewerSession &session, const Shown &before) {
    session.m_checks = before.checks;
    session.m_error = before.error;
    session.m_errorKind = before.errorKind;
    session.m_packageDigest = before.packageDigest;
    session.m_checkedAt = before.checkedAt;
    session.m_changedFingerprint = before.changedFingerprint;
}

ViewerSession::ViewerSession(std::shared_ptr<const ProofPackageRestorer> restorer, QObject *parent)
    : QObject(parent), m_restorer(std::move(restorer)), m_impl(std::make_unique<Impl>()) {}

const std::optional<MediaFactsResult> &ViewerSession::mediaFacts() const {
    return m_impl->facts.result();
}

void ViewerSession::setMediaFactsReader(std::shared_ptr<const MediaFactsReader> reader) {
    m_impl->facts.setReader(std::move(reader));
}

// Cancelling lets the workers stop early; the unlock coroutine then finds the session gone through
// its QPointer and publishes nothing.
ViewerSession::~ViewerSession() {
    if (m_impl->unlockControl)
        m_impl->unlockControl->cancel();
    cancelComparison();
}

QCoro::Task<> ViewerSession::openPackage(QString path) {
    const quint64 operation = Impl::begin(*this);
    QPointer<ViewerSession> self(this);
    // The previous media's file is deleted before anything new is shown; since this await lets
    // another operation start, the checks after it are needed.
    co_await discardVerified();
    if (!self || !m_impl->isCurrent(operation))
        co_return;
    Impl::startBusy(*this);

    const InspectOutcome outcome = co_await inspectOnWorker(m_restorer, path);
    // The record's Signature check needs no password: the record details and
    // comparisons follow it from the start.
    std::optional<ProofCheckResult> signature;
    // Skipped when the session is gone or overtaken during inspection, leaving the signature
    // empty.
    if (outcome.preview && self && m_impl->isCurrent(operation)) {
        auto check = [record = outcome.preview->record] { return ProofChecks::signature(record); };
        signature = co_await runOnWorker(std::move(check));
    }
    // Worked out before publishing and raised even when overtaken or destroyed, so the caller
    // still learns of failures the session does not word itself.
    const bool raise =
        outcome.failure && !isWordedBySession(packageFailureText(outcome.failure, path));
    if (self && m_impl->isCurrent(operation)) {
        Impl::publishOpen(*this, outcome, signature, path);
        Impl::endBusy(*this);
    }
    if (raise)
        std::rethrow_exception(outcome.failure);
}

QCoro::Task<> ViewerSession::openFirstPackage(QStringList files) {
    // Begins no operation itself: it only notes the generation, so an open or unlock started while
    // the choice is worked out raises it and this one gives way.
    const quint64 before = m_impl->generation;
    QPointer<ViewerSession> self(this);
    // Named before it is awaited: GCC 12 destroys a closure temporary in a
    // co_await expression twice.
    auto choose = [files = std::move(files)] { return PackageChoice::among(files); };
    PackageChoice choice = co_await runOnWorker(std::move(choose));
    // An open or unlock started meanwhile was asked for later: it wins.
    if (!self || !m_impl->isCurrent(before))
        co_return;
    co_await openChosenPackage(std::move(choice));
}

QCoro::Task<> ViewerSession::unlock(QString password, MediaOutput output) {
    if (!m_preview)
        co_return;
    // A copy, so a later open that replaces the preview does not change what this unlock works on
    // or publishes.
    const ProofPackagePreview preview = *m_preview;
    const quint64 operation = Impl::begin(*this);
    const std::shared_ptr<UnlockControl> control = Impl::makeControl(*this, operation);
    control->askForPackageDigest();
    // Set after begin, which cleared any earlier control; a newer begin cancels this one through
    // it.
    m_impl->unlockControl = control;
    QPointer<ViewerSession> self(this);
    co_await discardVerified();
    if (!self || !m_impl->isCurrent(operation))
        co_return;
    // Taken before startBusy, so the snapshot still holds the error and digest that startBusy
    // clears, for a cancel to restore.
    const Shown before{m_checks,        m_error,     m_errorKind,
                       m_packageDigest, m_checkedAt, m_changedFingerprint};
    Impl::startBusy(*this);

    std::optional<KeptFileTarget> target;
    UnlockOutcome outcome;
    // A failure here is carried in the outcome: the worker is skipped, the failure is published,
    // and it is raised at the very end.
    try {
        target = Impl::targetFor(*this, output);
    } catch (...) {
        outcome = otherFailure(std::current_exception());
    }
    if (!outcome.failure)
        outcome = co_await unlockOnWorker(m_restorer, std::move(target), m_impl->unlockMemory,
                                          std::move(password), preview, control);

    if (!self || !m_impl->isCurrent(operation)) {
        // Overtaken by a newer open or unlock: keep nothing of this one.
        if (outcome.media)
            co_await deleteOnWorker(*outcome.media);
        // Even an overtaken unlock raises its other failures, after deleting any media it made.
        outcome.rethrowFailure();
        co_return;
    }
    m_impl->unlockControl.reset();
    // Read whatever the verdict, after the unlock has ended.
    m_packageDigest = control->packageDigest();
    Impl::publishUnlock(*this, outcome, preview, before);
    Impl::setProgress(*this, 0, 0);
    Impl::endBusy(*this);
    // Read once the verdict is out: the facts never hold it back.
    std::shared_ptr<MemoryFile> memory = std::exchange(m_impl->unlockMemory, nullptr);
    if (outcome.media)
        m_impl->facts.start(*outcome.media, std::move(memory), this,
                            [this] { emit mediaFactsChanged(); });
    outcome.rethrowFailure();
}

void ViewerSession::cancelUnlock() {
    if (m_impl->unlockControl)
        m_impl->unlockControl->cancel();
    // Facts still being read end as not read, which is announced only when the job reports a
    // cancel.
    if (m_impl->facts.cancel())
        emit mediaFactsChanged();
}

QCoro::Task<> ViewerSession::discardVerified() {
    // The facts are dropped before the media's file is deleted on the worker.
    if (m_impl->facts.drop())
        emit mediaFactsChanged();
    std::optional<VerifiedProofMedia> media = std::exchange(m_verifiedMedia, std::nullopt);
    if (media)
        co_await deleteOnWorker(std::move(*media));
}

void ViewerSession::cleanUpAtQuit() {
    cancelUnlock();
    // Whatever still runs is overtaken now, so it publishes nothing and a
    // late unlock deletes its own file.
    Impl::begin(*this);
    if (m_impl->facts.drop())
        emit mediaFactsChanged();
    if (std::optional<VerifiedProofMedia> media = std::exchange(m_verifiedMedia, std::nullopt)) {
        try {
            // Deleted directly here rather than awaited on a worker; a failure is swallowed.
            media->deleteMedia();
        } catch (const std::exception &) {
            // The directory's removal below tries once more.
        }
    }
    // The list is emptied as it is taken, so a second call finds no folder to remove again.
    for (const std::unique_ptr<PrivateFolder> &folder : std::exchange(m_impl->unlockFolders, {}))
        folder->remove();
}

std::unique_ptr<ViewerSession>
buildViewerSession(std::shared_ptr<const ProofPackageRestorer> restorer) {
    return std::make_unique<ViewerSession>(std::move(restorer));
}

} // namespace qvn
