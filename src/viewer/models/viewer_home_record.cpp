// The home state's record details panel, verification report and about box.

#include "viewer/models/viewer_home.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/base/program_version.h"
#include "verifier/checks/record_details.h"
#include "verifier/report/verification_report.h"
#include "verifier/session/failure_text.h"
#include "verifier/session/save_name.h"
#include "verifier/session/viewer_session.h"
#include "viewer/report/report_file.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace qvn {

namespace {

QString localTimeText(const RecordDetail &entry) {
    // Entries without a time get no local-time line; one with a time reads e.g. "2024-03-01
    // 14:05:09 (your local time)" in the user's zone.
    if (!entry.time)
        return {};
    return ViewerHomeState::tr("%1 (your local time)")
        .arg(entry.time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QVariantMap detailMap(const RecordDetail &entry) {
    // The keys are the field names the panel's rows read; "mark" is the wording shown for the
    // signed flag.
    return {
        {QStringLiteral("key"), entry.key},
        {QStringLiteral("label"), entry.label},
        {QStringLiteral("value"), entry.value},
        {QStringLiteral("localTime"), localTimeText(entry)},
        {QStringLiteral("signedByOwner"), entry.signedByOwner},
        {QStringLiteral("mark"), entry.signedByOwner
                                     ? ViewerHomeState::tr("Signed by the owner")
                                     : ViewerHomeState::tr("Not covered by the signature")},
    };
}

// The entries of the open package whose signed mark is `signedOnes` (all when none).
QVariantList detailMaps(const ViewerSession &session, std::optional<bool> signedOnes) {
    const auto &preview = session.preview();
    if (!preview)
        return {};
    const auto &media = session.verifiedMedia();
    QVariantList maps;
    // Media facts join the record only once the media is verified; before that a null pointer is
    // passed.
    for (const RecordDetail &entry : RecordDetails::of(*preview, media ? &*media : nullptr).entries)
        if (!signedOnes || entry.signedByOwner == *signedOnes)
            maps.append(detailMap(entry));
    return maps;
}

bool showsOpenPackage(ViewerScreen screen) {
    // The unlock screen counts because the package is open there even before any verdict.
    return screen == ViewerScreen::unlock || screen == ViewerScreen::match ||
           screen == ViewerScreen::details || screen == ViewerScreen::changed;
}

bool showsVerdict(ViewerScreen screen) {
    // Unlike showsOpenPackage, this leaves out unlock: a report needs a verdict.
    return screen == ViewerScreen::match || screen == ViewerScreen::details ||
           screen == ViewerScreen::changed;
}

bool sameHex(const QString &a, const QString &b) {
    // Leading and trailing space and letter case are ignored, so " ABc1" and "abc1" are the same.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- record details ---------------------------------------------------------

bool ViewerHomeState::canShowRecordDetails() const {
    // Both are required: a preview can outlive its screen, and the screen can change before the
    // preview clears.
    return m_session->preview() && showsOpenPackage(screen());
}

QVariantList ViewerHomeState::recordDetails() const {
    return detailMaps(*m_session, std::nullopt);
}

QVariantList ViewerHomeState::signedDetails() const {
    return detailMaps(*m_session, true);
}

QVariantList ViewerHomeState::unsignedDetails() const {
    return detailMaps(*m_session, false);
}

// What the file check held the media against: the package's fingerprint when
// the media differs from it, else the record's.
QString ViewerHomeState::recordedFingerprint() const {
    const auto &preview = m_session->preview();
    if (!preview)
        return {};
    const QString computed = computedFingerprint();
    // The package's fingerprint is shown when there is no record, no computed fingerprint yet, or
    // the computed one differs from it; only when the media matches the package does the record's
    // own value, trimmed and lower-cased, take its place.
    if (!preview->record || computed.isEmpty() || !sameHex(computed, preview->fingerprint))
        return displaySafeText(preview->fingerprint);
    return displaySafeText(preview->record->manifest.media_sha256.trimmed().toLower());
}

QString ViewerHomeState::computedFingerprint() const {
    const auto &media = m_session->verifiedMedia();
    // Empty until the media has been verified.
    return media ? displaySafeText(media->mediaSha256) : QString();
}

void ViewerHomeState::showRecordDetails() {
    // Opening the panel when it cannot be shown leaves it closed instead of raising a flag nothing
    // uses.
    m_recordDetailsShown = canShowRecordDetails();
    _announceChanges();
}

void ViewerHomeState::closeRecordDetails() {
    m_recordDetailsShown = false;
    _announceChanges();
}

void ViewerHomeState::copyText(const QString &text, const QString &selection) {
    // A non-empty selection wins, so copying part of a value copies only that part.
    QGuiApplication::clipboard()->setText(selection.isEmpty() ? text : selection);
}

// ---- verification report ----------------------------------------------------

bool ViewerHomeState::canSaveReport() const {
    // Only the verdict screens qualify, and not while an open or unlock is running, so the report
    // matches what is shown.
    return m_session->preview() && showsVerdict(screen()) && !busy();
}

QString ViewerHomeState::_reportKey() const {
    const auto &preview = m_session->preview();
    const auto &media = m_session->verifiedMedia();
    if (!preview)
        return {};
    // Package path and media path joined by a newline, e.g. "/a.qvnproof\n/b.jpg"; the stored
    // report's mediaPath field holds this key, and a different package or media makes it no longer
    // match.
    return preview->sourcePath.value_or(QString()) + QLatin1Char('\n') +
           (media ? media->path : QString());
}

// The last report, while the package and media it was made of are the ones shown.
QString ViewerHomeState::reportMessage() const {
    if (!m_lastReport || m_lastReport->mediaPath != _reportKey())
        return {};
    return displaySafeText(m_lastReport->message, true);
}

bool ViewerHomeState::reportFailed() const {
    // reportMessage is empty whenever m_lastReport is absent, so the dereference only happens with
    // a report stored.
    return !reportMessage().isEmpty() && m_lastReport->failed;
}

QString ViewerHomeState::reportSaveName(const QString &packagePath) {
    // completeBaseName drops only the last suffix: "trip.tar.qvnproof" gives
    // "trip.tar-report.pdf"; safeSaveName falls back to "verification-report.pdf" when that name
    // is unusable.
    const QString base = QFileInfo(packagePath).completeBaseName();
    return safeSaveName(base + QStringLiteral("-report.pdf"),
                        QStringLiteral("verification-report.pdf"));
}

void ViewerHomeState::saveReport() {
    _runDetached(_saveReport(), "save the verification report");
}

QCoro::Task<> ViewerHomeState::_saveReport() {
    const auto &preview = m_session->preview();
    // canSaveReport already requires a preview, so the dereference is sound; a package without a
    // source path cannot be named in the report.
    if (!canSaveReport() || !preview->sourcePath)
        co_return;
    QPointer<ViewerHomeState> self(this);
    // Copied before the dialog so the later check can tell whether the same package is still open.
    const QString package = *preview->sourcePath;
    const std::optional<QString> destination =
        co_await m_files.chooseSavePath(reportSaveName(package));
    if (!self || !destination || destination->isEmpty())
        co_return;
    // The package was closed or another one opened while the dialog was up.
    if (!m_session->preview() || m_session->preview()->sourcePath != package)
        co_return;
    const std::optional<QString> savedTo =
        _shownSave() && !_shownSave()->failed ? _shownSave()->destination : std::nullopt;
    const VerificationReport report =
        VerificationReport::fromSession(*m_session, package, savedTo, QString::fromLatin1(appName));
    std::exception_ptr failure;
    try {
        // Any write failure, a refused destination included, becomes the stored message instead of
        // escaping the task.
        writeVerificationReportFile(report, *destination);
    } catch (...) {
        failure = std::current_exception();
    }
    // The key is taken after the write, so the message shows only while the same package and media
    // stay open.
    m_lastReport =
        SaveOutcome{_reportKey(),
                    failure ? reportFailureText(failure)
                            : tr("Saved to %1").arg(QDir::toNativeSeparators(*destination)),
                    bool(failure), *destination};
    _announceChanges();
}

// ---- about ------------------------------------------------------------------

QString ViewerHomeState::aboutTitle() {
    // The program name followed by its version, as one line.
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(appName), programVersion());
}

QString ViewerHomeState::licencesText() {
    return tr("Built with Qt 6 and libheif (GNU LGPL v3), OpenSSL 3 (Apache License 2.0), "
              "libsecp256k1 and QCoro (MIT License). The Inter and Space Mono typefaces are "
              "used under the SIL Open Font License 1.1.");
}

void ViewerHomeState::showAbout() {
    m_aboutShown = true;
    _announceChanges();
}

void ViewerHomeState::closeAbout() {
    m_aboutShown = false;
    _announceChanges();
}

} // namespace qvn
