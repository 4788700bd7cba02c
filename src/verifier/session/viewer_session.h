#pragma once

#include "verifier/base/errors.h"
#include "verifier/checks/checked_loose_copy.h"
#include "verifier/checks/proof_check_result.h"
#include "verifier/checks/proof_verdict.h"
#include "verifier/checks/record_details.h"
#include "verifier/domain/export/loose_copy_comparison.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/facts/media_facts_reader.h"
#include "verifier/facts/media_facts_result.h"
#include "verifier/session/package_choice.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace qvn {

// A loose file compared with the media of the package that was open then.
struct ComparisonOutcome {
    // The package it was compared with: its path and header bytes, which tell
    // packages apart.
    QString packagePath;
    QByteArray packageHead;
    QString filePath;
    qint64 fileSize = 0; // as the comparison started
    // The fingerprints compared, with the record's Signature check and
    // whether an unlock of the package showed the file to be its media.
    std::optional<CheckedLooseCopy> result;
    // Why there is no result (a CancelledError when it was cancelled).
    std::exception_ptr failure;
};

// Where an unlock puts the verified media. The media is kept open by
// descriptor either way (VerifiedProofMedia::file), so that what is shown and
// saved is what was verified; `staging` says whether its file may have no name
// at all (where the kernel allows it) or always has a hidden one.
struct MediaOutput {
    enum class Kind {
        privateFile, // a throwaway 0600 file in a private directory of this run
        nowhere,     // fingerprinted only: a check that keeps no plaintext
        file,        // staged beside `path` and put there by saveVerifiedMedia(path)
        memory,      // a file in memory only, never on disk, kept for the media facts;
                     // the verified media's `path` stays empty
    };
    Kind kind = Kind::privateFile;
    QString path;
    PrivateFile::Staging staging = PrivateFile::Staging::unnamedWherePossible;
};

// The one observable state holder of the package open in the viewer: its
// preview, check lines, verified media, last failure text and busy flag.
// Lives on the user-interface thread; every field changes there. `changed` is
// the listener mechanism: each notification is exactly one emission.
//
// Operations are coroutines on the UI thread; inspection and unlocking run on
// the global thread pool. Only the latest open or unlock publishes its result:
// an operation overtaken by a newer one changes nothing (a superseded unlock
// deletes its own output), and `busy` stays true until the latest one ends.
class ViewerSession : public QObject {
    Q_OBJECT
public:
    explicit ViewerSession(std::shared_ptr<const ProofPackageRestorer> restorer,
                           QObject *parent = nullptr);
    ~ViewerSession() override;

    const ProofPackageRestorer &restorer() const { return *m_restorer; }
    const std::optional<ProofPackagePreview> &preview() const { return m_preview; }
    // Iteration counts above this make an unlock unusually slow.
    static constexpr qint64 slowUnlockIterations = 10'000'000;
    // True when the open package asks for an unusually slow key derivation.
    bool asksForSlowUnlock() const {
        return m_preview && m_preview->container.meta().kdf.iterations > slowUnlockIterations;
    }
    const std::optional<VerifiedProofMedia> &verifiedMedia() const { return m_verifiedMedia; }
    // Changes whenever other verified media is kept: tells the media of two
    // unlocks apart, even of the same package.
    quint64 verifiedMediaSerial() const { return m_verifiedMedia ? m_mediaSerial : 0; }
    const QList<ProofCheckResult> &checks() const { return m_checks; }
    // The Signature check of the open package's record, run as it opened: it
    // needs no password. None while no package is open. The check lines keep
    // their own Signature line, which an unlock fills in.
    const std::optional<ProofCheckResult> &recordSignature() const { return m_recordSignature; }
    // The open package's record details, following recordSignature (and the
    // verified media's sealed texts after an unlock); none while no package
    // is open.
    std::optional<RecordDetails> recordDetails() const;
    // The sentence of the last failure, and its kind: none with an error for
    // a failure that is no package failure.
    const std::optional<QString> &error() const { return m_error; }
    std::optional<PackageError::Kind> errorKind() const { return m_errorKind; }
    bool busy() const { return m_busy; }
    // The package file as the last unlock read it, when that unlock read all
    // of it (whatever its verdict); none after an open, and after an unlock
    // that stopped early (a version-2 package's wrong password, a cancel).
    const std::optional<PackageDigest> &packageDigest() const { return m_packageDigest; }
    // After an unlock whose media did not match its fingerprint: the
    // fingerprint computed over the media as decrypted (the media itself is
    // not kept); empty otherwise, and when a damaged chunk stopped the read.
    const QString &changedFingerprint() const { return m_changedFingerprint; }
    // When the last open or unlock ended (UTC); invalid before the first.
    const QDateTime &checkedAt() const { return m_checkedAt; }
    // What the state adds up to; reads only, busy plays no part.
    ProofVerdict verdict() const;

    // What the verified media says about itself, read on a worker after the
    // verdict is out (never before, and it never changes the verdict):
    // reading, read or not read. None without verified media; announced by
    // `mediaFactsChanged`, never by `changed`.
    const std::optional<MediaFactsResult> &mediaFacts() const;
    // The reader of the facts; by default the one installed with the program.
    void setMediaFactsReader(std::shared_ptr<const MediaFactsReader> reader);

    // Media bytes done and total of the running unlock (both 0 when none runs).
    // Changes are announced by `progressChanged`, never by `changed`.
    qint64 progressDone() const { return m_progressDone; }
    qint64 progressTotal() const { return m_progressTotal; }

    // Every failure ends in the session's error text (and, for an open, no
    // package); failures other than package failures of the kinds the screen
    // words itself (format, password, integrity, changed, cancelled) are
    // raised as well, for callers that tell them apart.
    QCoro::Task<> openPackage(QString path);
    // Opens the first package among files handed over at once (PackageChoice,
    // worked out on the worker). The choice is kept as `lastChoice` and
    // announced by `filesChosen` before the open starts; with no package among
    // them nothing else changes. Dropped when another operation starts first.
    QCoro::Task<> openFirstPackage(QStringList files);
    // The same for a choice the caller has already worked out.
    QCoro::Task<> openChosenPackage(PackageChoice choice);
    const std::optional<PackageChoice> &lastChoice() const { return m_lastChoice; }
    // Does nothing when no package is open. Failures as for openPackage; the
    // package stays open. The verified media's file (if any) belongs to the
    // session: it is deleted when the media is discarded.
    QCoro::Task<> unlock(QString password, MediaOutput output = {});
    // Raises std::logic_error("Unlock a package before saving media.") without
    // verified media. A destination that saveTargetProblem refuses (the open
    // package, a link, anything but a regular file) or a failed copy raises
    // FileSystemError; nothing is written then. What is saved is read from the
    // descriptor kept since the verification, never again by a name.
    QCoro::Task<> saveVerifiedMedia(QString destinationPath);
    // Cancels a running unlock: the open package stays as it was before the
    // unlock, nothing is left on disk. Facts still being read after it end as
    // not read (cancelled).
    void cancelUnlock();

    // Takes the verified media and deletes its file, and drops its facts
    // (announced by mediaFactsChanged). Does not notify `changed`.
    QCoro::Task<> discardVerified();
    // Written by the screen's "Done": no preview, no checks, no error. Not a
    // change notification: `cleared` alone says it happened.
    void clearForDone();
    // At quit: discard the verified media and remove the per-unlock directories of this run.
    void cleanUpAtQuit();

    // Compares the file at `path` with the open package's media by fingerprint
    // (LooseCopyComparison: nothing is decrypted), on the worker, and joins
    // the record's Signature check and the verified media of an unlock of the
    // same package, if any (CheckedLooseCopy). Only the latest comparison
    // publishes: it is `comparison` while it runs and becomes
    // `lastComparison` when it ends, each announced by `comparisonChanged`;
    // its progress by `comparisonProgressChanged`.
    // Returns the outcome, also that of an overtaken comparison, whose
    // failures are in it and never raised; none when no package is open.
    QCoro::Task<std::optional<ComparisonOutcome>> compareFile(QString path);
    // Stops the running comparison; it ends with a CancelledError.
    void cancelComparison();
    // The running comparison: its file and size, with no result yet.
    const std::optional<ComparisonOutcome> &comparison() const { return m_comparison; }
    bool comparing() const { return m_comparison.has_value(); }
    qint64 comparisonDone() const { return m_comparisonDone; }
    qint64 comparisonTotal() const { return m_comparisonTotal; }
    const std::optional<ComparisonOutcome> &lastComparison() const { return m_lastComparison; }
    // The last comparison while the package it was made for is the one open.
    const ComparisonOutcome *shownComparison() const;

signals:
    void changed();
    // progressDone/progressTotal changed; sent at a bounded rate while an unlock runs.
    void progressChanged();
    void filesChosen();
    // Done cleared the session.
    void cleared();
    void comparisonChanged();
    // comparisonDone/comparisonTotal changed, at a bounded rate.
    void comparisonProgressChanged();
    void mediaFactsChanged();

private:
    struct Impl;
    std::shared_ptr<const ProofPackageRestorer> m_restorer;
    std::optional<ProofPackagePreview> m_preview;
    std::optional<VerifiedProofMedia> m_verifiedMedia;
    quint64 m_mediaSerial = 0;
    QList<ProofCheckResult> m_checks;
    std::optional<ProofCheckResult> m_recordSignature;
    std::optional<QString> m_error;
    std::optional<PackageError::Kind> m_errorKind;
    bool m_busy = false;
    std::optional<PackageDigest> m_packageDigest;
    QString m_changedFingerprint;
    QDateTime m_checkedAt;
    std::optional<PackageChoice> m_lastChoice;
    qint64 m_progressDone = 0;
    qint64 m_progressTotal = 0;
    std::optional<ComparisonOutcome> m_comparison;
    std::optional<ComparisonOutcome> m_lastComparison;
    qint64 m_comparisonDone = 0;
    qint64 m_comparisonTotal = 0;
    // Raised by every comparison as it starts; the control of the latest one.
    quint64 m_comparisonGeneration = 0;
    std::shared_ptr<UnlockControl> m_comparisonControl;
    void _setComparisonProgress(qint64 done, qint64 total);
    std::unique_ptr<Impl> m_impl;
};

std::unique_ptr<ViewerSession>
buildViewerSession(std::shared_ptr<const ProofPackageRestorer> restorer);

} // namespace qvn
