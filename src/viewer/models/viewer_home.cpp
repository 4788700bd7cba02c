#include "viewer/models/viewer_home.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/domain/export/package_file.h"
#include "verifier/domain/export/proof_v2_codec.h"
#include "verifier/session/failure_text.h"
#include "verifier/session/save_name.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/theme/app_theme.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaProperty>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSize>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace qvn {

namespace {

// The top-level report of a failure that ends a user action.
QCoro::Task<> reportFailures(QCoro::Task<> task, QString action) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Could not" << action + QStringLiteral(":") << e.what();
    } catch (...) {
        qWarning().noquote() << "Could not" << action + QStringLiteral(": unknown failure");
    }
}

} // namespace

ViewerHome::ViewerHome(ViewerSession &session, ViewerFileActions files)
    : m_session(&session), m_files(std::move(files)) {}

std::unique_ptr<ViewerHomeState> ViewerHome::createState() const {
    return std::make_unique<ViewerHomeState>(*m_session, m_files);
}

QString ViewerHomeState::checkingText() {
    return tr("Checking against its Quorvane record…");
}

ViewerHomeState::ViewerHomeState(ViewerSession &session, ViewerFileActions files, QObject *parent)
    : QObject(parent), m_session(&session), m_files(std::move(files)),
      m_passwordField(new TextEditingState(this)), m_playback(new PlaybackController(this)) {
    connect(m_session, &ViewerSession::progressChanged, this, &ViewerHomeState::_onProgress);
    connect(m_passwordField, &TextEditingState::textChanged, this, [this] {
        if (m_attached)
            _announceChanges();
    });
}

ViewerHomeState::~ViewerHomeState() {
    dispose();
}

void ViewerHomeState::initState() {
    if (m_attached || m_disposed)
        return;
    m_attached = true;
    connect(m_session, &ViewerSession::changed, this, &ViewerHomeState::_onSession);
    connect(m_session, &ViewerSession::filesChosen, this, &ViewerHomeState::_onFilesChosen);
    if (m_session->lastChoice())
        m_notice = noticeFor(*m_session->lastChoice());
    if (m_files.listenForOpens) {
        ViewerSession *session = m_session;
        m_files.listenForOpens(
            [session](QStringList paths) { return session->openFirstPackage(std::move(paths)); });
    }
    if (m_files.pendingOpenPaths)
        _runDetached(_openPendingPaths(), "open the files the desktop asked for");
    _rebuild();
}

QCoro::Task<> ViewerHomeState::_openPendingPaths() {
    QPointer<ViewerHomeState> self(this);
    const QStringList paths = co_await m_files.pendingOpenPaths();
    if (!self || !self->m_attached || paths.isEmpty())
        co_return;
    _runDetached(m_session->openFirstPackage(paths), "open the files the desktop asked for");
}

void ViewerHomeState::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_attached = false;
    m_playback->release();
    disconnect(m_session, nullptr, this, nullptr);
}

void ViewerHomeState::_runDetached(QCoro::Task<> task, const char *action) {
    reportFailures(std::move(task), QString::fromLatin1(action));
}

// ---- what the views read -------------------------------------------------

ViewerScreen ViewerHomeState::screen() const {
    return m_lastScreen.value_or(viewerScreenFor(*m_session));
}

bool ViewerHomeState::busy() const {
    return m_session->busy();
}

QString ViewerHomeState::fingerprint() const {
    const auto &preview = m_session->preview();
    return preview ? displaySafeText(preview->fingerprint) : QString();
}

QString ViewerHomeState::unlockLabel() const {
    return busy() ? checkingText() : tr("Unlock");
}

QString ViewerHomeState::dropZoneStatus() const {
    return busy() ? checkingText() : tr("SHA-256 · READY");
}

QString ViewerHomeState::errorText() const {
    const auto &error = m_session->error();
    return error ? displaySafeText(*error, true) : QString();
}

bool ViewerHomeState::hasError() const {
    return m_session->error().has_value();
}

QString ViewerHomeState::openFailureText() const {
    const auto &error = m_session->error();
    if (!error || m_session->preview() || m_session->errorKind() == PackageError::Kind::format)
        return {};
    return displaySafeText(*error, true);
}

bool ViewerHomeState::offersReopen() const {
    return m_session->preview() && m_session->preview()->sourcePath &&
           m_session->errorKind() == PackageError::Kind::changed;
}

QString ViewerHomeState::packageName() const {
    const auto &preview = m_session->preview();
    if (!preview || !preview->sourcePath)
        return {};
    return displaySafeText(QFileInfo(*preview->sourcePath).fileName());
}

QString ViewerHomeState::windowTitle() const {
    const QString name = packageName();
    return name.isEmpty() ? QString::fromLatin1(appName) : name;
}

// The last save while the media it copied is still the one shown.
const ViewerHomeState::SaveOutcome *ViewerHomeState::_shownSave() const {
    const auto &media = m_session->verifiedMedia();
    if (!m_lastSave || !media || media->path != m_lastSave->mediaPath)
        return nullptr;
    return &*m_lastSave;
}

QString ViewerHomeState::saveMessage() const {
    const SaveOutcome *save = _shownSave();
    return save ? displaySafeText(save->message, true) : QString();
}

bool ViewerHomeState::saveFailed() const {
    const SaveOutcome *save = _shownSave();
    return save && save->failed;
}

bool ViewerHomeState::canOpenSavedFolder() const {
    const SaveOutcome *save = _shownSave();
    return save && !save->failed && save->destination;
}

// The file manager shows the folder the media was saved to.
void ViewerHomeState::openSavedFolder() {
    if (canOpenSavedFolder())
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(*_shownSave()->destination).absolutePath()));
}

QString ViewerHomeState::slowUnlockNotice() const {
    if (m_session->asksForSlowUnlock())
        return tr("This package asks for an unusually slow unlock.");
    return {};
}

bool ViewerHomeState::cancelVisible() const {
    return busy() && m_unlocksRunning > 0;
}

bool ViewerHomeState::progressVisible() const {
    const auto &preview = m_session->preview();
    return cancelVisible() && preview && preview->length > progressBarMediaBytes;
}

qreal ViewerHomeState::progress() const {
    return m_progress;
}

QVariantList ViewerHomeState::visibleChecks() const {
    QVariantList lines;
    for (const ProofCheckResult &line : m_session->checks()) {
        if (line.kind == CheckKind::publicRecord)
            continue;
        lines.append(QVariantMap{
            {QStringLiteral("name"), line.name()},
            {QStringLiteral("status"), line.statusName()},
            {QStringLiteral("text"), line.text()},
            {QStringLiteral("color"), StatusColors::forCheckStatus(line.status)},
        });
    }
    return lines;
}

QString ViewerHomeState::detailsEyebrow() const {
    return tr("CHECKED AGAINST ITS QUORVANE RECORD");
}

QString ViewerHomeState::detailsSummary() const {
    const QList<ProofCheckResult> &checks = m_session->checks();
    const ProofCheckResult *file = findCheck(checks, CheckKind::file);
    const ProofCheckResult *signature = findCheck(checks, CheckKind::signature);
    if (!file || !signature || file->status != CheckStatus::confirmed)
        return tr("Not every check was confirmed; the lines below say what was found.");
    if (signature->status == CheckStatus::absent)
        return tr("The file matches its recorded fingerprint; this package has no owner "
                  "signature to confirm who recorded it.");
    return tr("The file matches its recorded fingerprint, but the owner signature was not "
              "confirmed.");
}

QString ViewerHomeState::productJoiner(const QString &label) {
    return label.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral(" — ");
}

// ---- media panel ----------------------------------------------------------

bool ViewerHomeState::hasMedia() const {
    return m_session->verifiedMedia().has_value();
}

QString ViewerHomeState::mediaTitle() const {
    const auto &media = m_session->verifiedMedia();
    return media ? displaySafeText(boundedForDisplay(media->title, maxTitleCharacters)) : QString();
}

QString ViewerHomeState::mediaDescription() const {
    const auto &media = m_session->verifiedMedia();
    return media ? displaySafeText(boundedForDisplay(media->description, maxDescriptionCharacters),
                                   true)
                 : QString();
}

ViewerHomeState::MediaKind ViewerHomeState::mediaKindFor(const QString &mime) {
    if (mime.startsWith(QLatin1String("image/")))
        return MediaKind::Image;
    if (mime.startsWith(QLatin1String("video/")))
        return MediaKind::Video;
    if (mime.startsWith(QLatin1String("audio/")))
        return MediaKind::Audio;
    return MediaKind::Other;
}

ViewerHomeState::MediaKind ViewerHomeState::mediaKind() const {
    const auto &media = m_session->verifiedMedia();
    return media ? mediaKindFor(media->preview.mime) : MediaKind::None;
}

QString ViewerHomeState::mediaSource() const {
    const auto &media = m_session->verifiedMedia();
    return media ? QUrl::fromLocalFile(media->path).toString() : QString();
}

QSize ViewerHomeState::boundedDecodeSize(QSize natural, int maxSide) {
    if (natural.isEmpty())
        return QSize(maxSide, maxSide);
    if (natural.width() <= maxSide && natural.height() <= maxSide)
        return natural;
    return natural.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString ViewerHomeState::undecodableMediaText() {
    return tr("This picture cannot be shown here: it is damaged or in a format this viewer "
              "cannot read. Save the verified media to open it in another app.");
}

// The stored size of the picture shown, read from its header once per file;
// none for other media.
std::optional<QSize> ViewerHomeState::_storedPictureSize() const {
    const auto &media = m_session->verifiedMedia();
    if (!media || mediaKindFor(media->preview.mime) != MediaKind::Image)
        return std::nullopt;
    if (!m_imageSizeCache || m_imageSizeCache->first != media->path)
        m_imageSizeCache.emplace(media->path, QImageReader(media->path).size());
    return m_imageSizeCache->second;
}

QSize ViewerHomeState::imageDecodeSize() const {
    const std::optional<QSize> stored = _storedPictureSize();
    return stored ? boundedDecodeSize(*stored) : QSize();
}

QSize ViewerHomeState::pictureViewDecodeSize() const {
    const std::optional<QSize> stored = _storedPictureSize();
    return stored ? boundedDecodeSize(*stored, maxPictureViewSide) : QSize();
}

bool ViewerHomeState::pictureViewOpen() const {
    const auto &media = m_session->verifiedMedia();
    return media && m_pictureViewFor == media->path && mediaKind() == MediaKind::Image;
}

void ViewerHomeState::openPictureView() {
    const auto &media = m_session->verifiedMedia();
    if (!media || mediaKind() != MediaKind::Image)
        return;
    m_pictureViewFor = media->path;
    m_pictureActualSize = false;
    _announceChanges();
}

void ViewerHomeState::closePictureView() {
    if (m_pictureViewFor.isEmpty())
        return;
    m_pictureViewFor.clear();
    _announceChanges();
}

void ViewerHomeState::escape() {
    if (pictureViewOpen())
        closePictureView();
    else if (comparing())
        cancelComparison();
    else if (cancelVisible())
        cancelUnlock();
}

void ViewerHomeState::togglePictureSize() {
    if (!pictureViewOpen())
        return;
    m_pictureActualSize = !m_pictureActualSize;
    _announceChanges();
}

QString ViewerHomeState::unsupportedMediaText() const {
    return tr("This viewer does not play this file type. Save the verified media to "
              "open it in another app.");
}

// ---- actions --------------------------------------------------------------

void ViewerHomeState::choosePackage() {
    _runDetached(_choosePackage(), "open the chosen package");
}
bool ViewerHomeState::canUnlock() const {
    return m_session->preview() && !busy() && !m_passwordField->text().isEmpty();
}

// An empty field unlocks nothing (Enter in it included).
void ViewerHomeState::unlock() {
    if (m_passwordField->text().isEmpty())
        return;
    _runDetached(_unlock(), "unlock the package");
}
void ViewerHomeState::save() {
    _runDetached(_save(), "save the verified media");
}
bool ViewerHomeState::acceptsDrop(const QList<QUrl> &urls) const {
    if (!canChoose())
        return false;
    return std::any_of(urls.cbegin(), urls.cend(),
                       [](const QUrl &url) { return url.isLocalFile(); });
}

void ViewerHomeState::openFiles(const QList<QUrl> &urls) {
    QStringList files;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (!files.isEmpty())
        _runDetached(_openDropped(files), "open the dropped files");
}

// A package opened from the desktop, by a later launch or by a drop starts
// with an empty password, as one from the chooser does.
void ViewerHomeState::_onFilesChosen() {
    const PackageChoice &choice = *m_session->lastChoice();
    if (choice.package)
        m_passwordField->clear();
    _setNotice(noticeFor(choice));
}

QString ViewerHomeState::noticeFor(const PackageChoice &choice) {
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

QCoro::Task<> ViewerHomeState::_openPath(QString path) {
    m_passwordField->clear();
    co_await m_session->openPackage(std::move(path));
}

void ViewerHomeState::_setNotice(const QString &notice) {
    m_notice = notice;
    if (m_attached)
        _announceChanges();
}

void ViewerHomeState::reopen() {
    _runDetached(_reopen(), "open the package again");
}
void ViewerHomeState::done() {
    _runDetached(_done(), "finish with the package");
}
void ViewerHomeState::cancelUnlock() {
    m_session->cancelUnlock();
}

void ViewerHomeState::play() {
    const auto &media = m_session->verifiedMedia();
    if (!media)
        return;
    const MediaKind kind = mediaKindFor(media->preview.mime);
    if (kind == MediaKind::Video)
        m_playback->play(media->path, PlaybackController::Track::video);
    else if (kind == MediaKind::Audio)
        m_playback->play(media->path, PlaybackController::Track::audio);
}

void ViewerHomeState::toggleHowChecking() {
    m_showHowChecking = !m_showHowChecking;
    _rebuild();
}

void ViewerHomeState::toggleChangedMeaning() {
    m_showChangedMeaning = !m_showChangedMeaning;
    _rebuild();
}

void ViewerHomeState::toggleHowToCreate() {
    m_showHowToCreate = !m_showHowToCreate;
    _rebuild();
}

QCoro::Task<> ViewerHomeState::_choosePackage() {
    QPointer<ViewerHomeState> self(this);
    _setNotice(QString());
    ViewerSession *session = m_session;
    const std::optional<QString> path = co_await m_files.pickProofPackage();
    if (!path || path->isEmpty())
        co_return;
    if (self)
        self->m_passwordField->clear();
    co_await session->openPackage(*path);
}

QCoro::Task<> ViewerHomeState::_unlock() {
    QPointer<ViewerHomeState> self(this);
    ++m_unlocksRunning;
    const auto finished = qScopeGuard([self] {
        if (!self)
            return;
        --self->m_unlocksRunning;
        if (self->m_attached)
            self->_announceChanges();
    });
    co_await m_session->unlock(m_passwordField->text());
}

void ViewerHomeState::_onProgress() {
    const qint64 total = m_session->progressTotal();
    const qreal value = total > 0 ? qreal(m_session->progressDone()) / qreal(total) : 0.0;
    if (qFuzzyCompare(value + 1, m_progress + 1))
        return;
    m_progress = value;
    emit progressChanged();
}

QCoro::Task<> ViewerHomeState::_save() {
    ViewerSession *session = m_session;
    const auto &media = session->verifiedMedia();
    if (!media)
        co_return;
    QPointer<ViewerHomeState> self(this);
    const QString mediaPath = media->path;
    const std::optional<QString> destination = co_await m_files.chooseSavePath(
        safeSaveName(media->downloadName, InnerMeta::defaultDownloadName()));
    if (!destination || destination->isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        co_await session->saveVerifiedMedia(*destination);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->m_lastSave =
        SaveOutcome{mediaPath,
                    failure ? saveFailureText(failure)
                            : tr("Saved to %1").arg(QDir::toNativeSeparators(*destination)),
                    bool(failure), *destination};
    if (self->m_attached)
        self->_announceChanges();
}

QCoro::Task<> ViewerHomeState::_reopen() {
    const auto &preview = m_session->preview();
    if (!preview || !preview->sourcePath)
        co_return;
    co_await _openPath(*preview->sourcePath);
}

QCoro::Task<> ViewerHomeState::_done() {
    QPointer<ViewerHomeState> self(this);
    ViewerSession *session = m_session;
    m_passwordField->clear();
    co_await session->discardVerified();
    session->clearForDone();
    if (self)
        self->_onSession();
}

// ---- session listener and rebuild -----------------------------------------

// A package that was just opened, or a password that was just refused, sends
// the keyboard to the password field.
void ViewerHomeState::_askForFocus() {
    const auto &preview = m_session->preview();
    const bool busy = m_session->busy();
    const bool ended = std::exchange(m_wasBusy, busy) && !busy;
    if (!preview || busy)
        return;
    // The path and the header bytes tell packages apart (the head is shared, not copied).
    std::pair<QString, QByteArray> identity{preview->sourcePath.value_or(QString()), preview->head};
    if (identity != m_focusedFor) {
        m_focusedFor = std::move(identity);
        emit focusPasswordField(false);
    } else if (ended && m_session->errorKind() == PackageError::Kind::password) {
        emit focusPasswordField(true);
    }
}

void ViewerHomeState::_onSession() {
    const auto &media = m_session->verifiedMedia();
    const std::optional<QString> path = media ? std::optional<QString>(media->path) : std::nullopt;
    if (path.value_or(QString()) != m_playback->path())
        m_playback->release();
    if (m_attached) {
        _rebuild();
        _askForFocus();
    }
}

void ViewerHomeState::_rebuild() {
    const ViewerScreen next = viewerScreenFor(*m_session);
    if (m_lastScreen && *m_lastScreen != next)
        emit scrollToTop();
    m_lastScreen = next;
    _announceChanges();
}

// Emits the signal of every property whose value differs from the one last
// announced, then `rebuilt`.
void ViewerHomeState::_announceChanges() {
    const QMetaObject *meta = metaObject();
    QSet<int> signalled;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isConstant())
            continue;
        const QVariant value = property.read(this);
        const auto known = m_announced.constFind(i);
        if (known != m_announced.cend() && *known == value)
            continue;
        m_announced.insert(i, value);
        if (!signalled.contains(property.notifySignalIndex())) {
            signalled.insert(property.notifySignalIndex());
            property.notifySignal().invoke(this, Qt::DirectConnection);
        }
    }
    emit rebuilt();
}

ViewerHomeState::Screen ViewerHomeState::screenFor(ViewerScreen screen) {
    switch (screen) {
    case ViewerScreen::welcome:
        return Screen::Welcome;
    case ViewerScreen::unlock:
        return Screen::Unlock;
    case ViewerScreen::match:
        return Screen::Match;
    case ViewerScreen::changed:
        return Screen::Changed;
    case ViewerScreen::notFound:
        return Screen::NotFound;
    case ViewerScreen::details:
        return Screen::Details;
    }
    return Screen::Welcome;
}

} // namespace qvn
