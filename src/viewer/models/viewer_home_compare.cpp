// The home state's comparison of a loose file with the open package's media,
// and the drops that start one.

#include "viewer/models/viewer_home.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/session/failure_text.h"
#include "verifier/session/package_choice.h"
#include "verifier/session/session_work.h"
#include "verifier/session/viewer_session.h"
#include "verifier/session/worker_task.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace qvn {

// A comparison needs an open package shown on one of its screens, no open or unlock running, and
// no other comparison under way.
bool ViewerHomeState::canCompare() const {
    return canShowRecordDetails() && !busy() && !comparing();
}

bool ViewerHomeState::comparisonProgressVisible() const {
    // The bar only shows for files larger than progressBarCompareBytes; smaller ones finish too
    // fast to need it.
    return m_comparison && m_comparison->size > progressBarCompareBytes;
}

// The last comparison, while its package is the one open.
const ViewerHomeState::ComparisonOutcome *ViewerHomeState::_shownComparison() const {
    // The outcome remembers the package's path and head as they were when it began, so a closed,
    // replaced or changed package hides it.
    const auto &preview = m_session->preview();
    if (!m_lastComparison || !preview ||
        preview->sourcePath.value_or(QString()) != m_lastComparison->packagePath ||
        preview->head != m_lastComparison->packageHead)
        return nullptr;
    return &*m_lastComparison;
}

QString ViewerHomeState::comparisonVerdictText(const LooseCopyComparison &comparison) {
    // sameBytes and differentBytes speak for themselves; recordDisagrees falls through to say
    // which of the two media, if either, the file matches, and the package is tried before the
    // record.
    switch (comparison.verdict) {
    case LooseCopyVerdict::sameBytes:
        return tr("This file is the sealed media, byte for byte.");
    case LooseCopyVerdict::differentBytes:
        return tr("This file is not the sealed media: its fingerprint differs.");
    case LooseCopyVerdict::recordDisagrees:
        break;
    }
    // The package and its record name different media: say which, if either, the file is.
    if (comparison.matchesPackage)
        return tr("This file is the media the package holds, byte for byte, but the package's "
                  "record names other media.");
    if (comparison.matchesRecord)
        return tr("This file is the media the package's record names, but not the media the "
                  "package holds.");
    return tr("This file is neither the media the package holds nor the media its record "
              "names.");
}

QString ViewerHomeState::comparisonText() const {
    const ComparisonOutcome *shown = _shownComparison();
    if (!shown)
        return {};
    // A failed comparison has no result, so its failure text is shown instead, with line breaks
    // kept.
    return shown->result ? comparisonVerdictText(*shown->result)
                         : displaySafeText(shown->failure, true);
}

bool ViewerHomeState::comparisonFailed() const {
    const ComparisonOutcome *shown = _shownComparison();
    return shown && !shown->result;
}

QString ViewerHomeState::comparisonFileName() const {
    const ComparisonOutcome *shown = _shownComparison();
    return shown ? displaySafeText(shown->fileName) : QString();
}

QString ViewerHomeState::comparisonFileFingerprint() const {
    const ComparisonOutcome *shown = _shownComparison();
    // Empty unless a shown comparison produced a result; a failure carries no fingerprints.
    return shown && shown->result ? shown->result->fileSha256 : QString();
}

QString ViewerHomeState::comparisonPackageFingerprint() const {
    const ComparisonOutcome *shown = _shownComparison();
    return shown && shown->result ? displaySafeText(shown->result->packageSha256) : QString();
}

void ViewerHomeState::compareFile() {
    _runDetached(_compareFile(), "compare a file with the package");
}

void ViewerHomeState::compareWith(const QString &path) {
    _runDetached(_compareWith(path), "compare a file with the package");
}

void ViewerHomeState::cancelComparison() {
    // Does nothing when no comparison is running; the worker learns of it through the shared
    // control.
    if (m_comparison)
        m_comparison->control->cancel();
}

QCoro::Task<> ViewerHomeState::_compareFile() {
    // Checked before the dialog opens, and again in _compareWith once it closes, because the state
    // can change while the dialog is up.
    if (!canCompare())
        co_return;
    QPointer<ViewerHomeState> self(this);
    const std::optional<QString> path = co_await m_files.pickFile();
    if (!self || !path || path->isEmpty())
        co_return;
    co_await _compareWith(*path);
}

void ViewerHomeState::_setComparisonProgress(qreal value) {
    // Adding 1 to both sides keeps the fuzzy comparison meaningful at 0, where a relative test
    // would treat only exact zeros as equal; repeated equal values send no signal.
    if (!m_comparison || qFuzzyCompare(value + 1, m_comparisonProgress + 1))
        return;
    m_comparisonProgress = value;
    emit comparisonProgressChanged();
}

QCoro::Task<> ViewerHomeState::_compareWith(QString path) {
    if (!canCompare())
        co_return;
    QPointer<ViewerHomeState> self(this);
    // canCompare holds only with a preview present, so dereferencing it is sound; the copy lets
    // the worker go on even if the session moves to another package.
    const ProofPackagePreview preview = *m_session->preview();
    // Runs on the worker: a passed report is applied on the user-interface thread.
    auto throttle = std::make_shared<session_work::ProgressThrottle>();
    // The callback runs on the worker: the throttle drops most reports, and a passing one is
    // queued to the application object so the state is only touched on its own thread, and only if
    // it still exists.
    auto control = std::make_shared<UnlockControl>([throttle, self](qint64 done, qint64 total) {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application || !throttle->pass(done, total))
            return;
        // 50 of 200 bytes gives 0.25; an unknown total of 0 gives 0 instead of a division by zero.
        const qreal value = total > 0 ? qreal(done) / qreal(total) : 0;
        QMetaObject::invokeMethod(
            application,
            [self, value] {
                if (self)
                    self->_setComparisonProgress(value);
            },
            Qt::QueuedConnection);
    });
    // Setting m_comparison before the work starts makes comparing() true, so a second drop or pick
    // is refused until this one ends.
    m_comparison = RunningComparison{control, QFileInfo(path).size()};
    m_comparisonProgress = 0;
    _announceChanges();
    ComparisonOutcome outcome{preview.sourcePath.value_or(QString()), preview.head,
                              QFileInfo(path).fileName(), std::nullopt, QString()};
    auto work = [path, preview, control] {
        return LooseCopyComparison::compare(path, preview, control.get());
    };
    try {
        // Any exception from the comparison, a cancel included, becomes failure text, so the
        // outcome is stored either way.
        outcome.result = co_await runOnWorker(std::move(work));
    } catch (...) {
        outcome.failure = comparisonFailureText(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before the outcome is stored so comparing() is false by the time the change is
    // announced.
    m_comparison.reset();
    m_lastComparison = std::move(outcome);
    _announceChanges();
}

// ---- drops ------------------------------------------------------------------

// With a package open, a drop that holds no package compares its first file
// with the package's media; any other drop opens as the chooser would.
QCoro::Task<> ViewerHomeState::_openDropped(QStringList files) {
    QPointer<ViewerHomeState> self(this);
    ViewerSession *session = m_session;
    // Without a package that can be compared against, the drop goes straight to the session's
    // usual open.
    if (!canCompare()) {
        co_await session->openFirstPackage(std::move(files));
        co_return;
    }
    auto choose = [files] { return PackageChoice::among(files); };
    // Sorting the files into packages reads them, so it runs on the worker.
    PackageChoice choice = co_await runOnWorker(std::move(choose));
    // An open or unlock started meanwhile was asked for later: it wins.
    if (!self || busy())
        co_return;
    // canCompare is asked again since the package may have closed while the worker ran.
    if (!choice.package && canCompare()) {
        _setNotice(QString());
        co_await _compareWith(files.constFirst());
        co_return;
    }
    co_await session->openChosenPackage(std::move(choice));
}

} // namespace qvn
