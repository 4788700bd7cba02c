#pragma once

#include "verifier/channel/viewer_file_actions.h"
#include "verifier/session/package_choice.h"
#include "verifier/session/viewer_screen.h"
#include "viewer/app/theme/app_typography.h"
#include "viewer/media/playback_controller.h"
#include "viewer/models/text_editing_state.h"

#include "verifier/domain/export/loose_copy_comparison.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <optional>

namespace qvn {

class ViewerSession;
class ViewerHomeState;

// The one screen of the viewer. Holds the session; its state does the rest.
class ViewerHome {
public:
    ViewerHome(ViewerSession &session, ViewerFileActions files);

    ViewerSession &session() const { return *m_session; }
    const ViewerFileActions &files() const { return m_files; }
    std::unique_ptr<ViewerHomeState> createState() const;

private:
    ViewerSession *m_session;
    ViewerFileActions m_files;
};

// The state of the screen: everything the views show is read from here and
// recomputed from the session on every rebuild, which announces each property
// that changed by its own signal. Views bind to the properties; they decide
// nothing themselves.
class ViewerHomeState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ViewerHomeState)
    QML_UNCREATABLE("Made by ViewerHome")

    Q_PROPERTY(Screen screen READ viewScreen NOTIFY screenChanged)
    Q_PROPERTY(QString screenName READ screenName NOTIFY screenChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY fingerprintChanged)
    Q_PROPERTY(QString unlockLabel READ unlockLabel NOTIFY unlockLabelChanged)
    Q_PROPERTY(QString dropZoneStatus READ dropZoneStatus NOTIFY dropZoneStatusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)
    Q_PROPERTY(QString openFailureText READ openFailureText NOTIFY errorTextChanged)
    Q_PROPERTY(bool offersReopen READ offersReopen NOTIFY errorTextChanged)
    Q_PROPERTY(QString packageName READ packageName NOTIFY packageNameChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY packageNameChanged)
    Q_PROPERTY(bool canChoose READ canChoose NOTIFY actionsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY actionsChanged)
    Q_PROPERTY(bool canUnlock READ canUnlock NOTIFY actionsChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString saveMessage READ saveMessage NOTIFY saveMessageChanged)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY saveMessageChanged)
    Q_PROPERTY(bool canOpenSavedFolder READ canOpenSavedFolder NOTIFY saveMessageChanged)
    Q_PROPERTY(QString slowUnlockNotice READ slowUnlockNotice NOTIFY slowUnlockNoticeChanged)
    Q_PROPERTY(bool cancelVisible READ cancelVisible NOTIFY cancelVisibleChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY progressVisibleChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QVariantList visibleChecks READ visibleChecks NOTIFY visibleChecksChanged)
    Q_PROPERTY(QString detailsEyebrow READ detailsEyebrow CONSTANT)
    Q_PROPERTY(QString detailsSummary READ detailsSummary NOTIFY visibleChecksChanged)
    Q_PROPERTY(bool showHowChecking READ showHowChecking NOTIFY showHowCheckingChanged)
    Q_PROPERTY(bool showChangedMeaning READ showChangedMeaning NOTIFY showChangedMeaningChanged)
    Q_PROPERTY(bool showHowToCreate READ showHowToCreate NOTIFY showHowToCreateChanged)
    Q_PROPERTY(qvn::TextEditingState *passwordField READ passwordField CONSTANT)
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY mediaChanged)
    Q_PROPERTY(QString mediaTitle READ mediaTitle NOTIFY mediaChanged)
    Q_PROPERTY(QString mediaDescription READ mediaDescription NOTIFY mediaChanged)
    Q_PROPERTY(MediaKind mediaKind READ mediaKind NOTIFY mediaChanged)
    Q_PROPERTY(QString mediaSource READ mediaSource NOTIFY mediaChanged)
    Q_PROPERTY(int maxImageSide READ maxImageSide CONSTANT)
    Q_PROPERTY(QSize imageDecodeSize READ imageDecodeSize NOTIFY mediaChanged)
    Q_PROPERTY(QSize pictureViewDecodeSize READ pictureViewDecodeSize NOTIFY mediaChanged)
    Q_PROPERTY(bool pictureViewOpen READ pictureViewOpen NOTIFY pictureViewChanged)
    Q_PROPERTY(bool pictureActualSize READ pictureActualSize NOTIFY pictureViewChanged)
    Q_PROPERTY(QString unsupportedMediaText READ unsupportedMediaText CONSTANT)
    Q_PROPERTY(QString undecodableMediaText READ undecodableMediaText CONSTANT)
    Q_PROPERTY(qvn::PlaybackController *playback READ playback CONSTANT)
    Q_PROPERTY(bool canShowRecordDetails READ canShowRecordDetails NOTIFY recordDetailsChanged)
    Q_PROPERTY(bool recordDetailsShown READ recordDetailsShown NOTIFY recordDetailsChanged)
    Q_PROPERTY(QVariantList signedDetails READ signedDetails NOTIFY recordDetailsChanged)
    Q_PROPERTY(QVariantList unsignedDetails READ unsignedDetails NOTIFY recordDetailsChanged)
    Q_PROPERTY(QString recordedFingerprint READ recordedFingerprint NOTIFY mediaChanged)
    Q_PROPERTY(QString computedFingerprint READ computedFingerprint NOTIFY mediaChanged)
    Q_PROPERTY(bool canSaveReport READ canSaveReport NOTIFY actionsChanged)
    Q_PROPERTY(QString reportMessage READ reportMessage NOTIFY reportMessageChanged)
    Q_PROPERTY(bool reportFailed READ reportFailed NOTIFY reportMessageChanged)
    Q_PROPERTY(bool canCompare READ canCompare NOTIFY actionsChanged)
    Q_PROPERTY(bool comparing READ comparing NOTIFY comparisonChanged)
    Q_PROPERTY(
        bool comparisonProgressVisible READ comparisonProgressVisible NOTIFY comparisonChanged)
    Q_PROPERTY(qreal comparisonProgress READ comparisonProgress NOTIFY comparisonProgressChanged)
    Q_PROPERTY(bool hasComparison READ hasComparison NOTIFY comparisonChanged)
    Q_PROPERTY(QString comparisonText READ comparisonText NOTIFY comparisonChanged)
    Q_PROPERTY(bool comparisonFailed READ comparisonFailed NOTIFY comparisonChanged)
    Q_PROPERTY(QString comparisonFileName READ comparisonFileName NOTIFY comparisonChanged)
    Q_PROPERTY(
        QString comparisonFileFingerprint READ comparisonFileFingerprint NOTIFY comparisonChanged)
    Q_PROPERTY(QString comparisonPackageFingerprint READ comparisonPackageFingerprint NOTIFY
                   comparisonChanged)
    Q_PROPERTY(bool aboutShown READ aboutShown NOTIFY aboutChanged)
    Q_PROPERTY(QString aboutTitle READ aboutTitle CONSTANT)
    Q_PROPERTY(QString licencesText READ licencesText CONSTANT)

public:
    // The screens as the views know them: ViewerScreen in QML's spelling.
    enum class Screen { Welcome, Unlock, Match, Changed, NotFound, Details };
    Q_ENUM(Screen)
    // What the media panel shows the verified media with.
    enum class MediaKind { None, Image, Video, Audio, Other };
    Q_ENUM(MediaKind)

    // The longest title and description shown; longer ones are cut with "…".
    static constexpr qsizetype maxTitleCharacters = 1000;
    static constexpr qsizetype maxDescriptionCharacters = 20000;
    // Media longer than this shows a progress bar while it unlocks.
    static constexpr qint64 progressBarMediaBytes = 64LL * 1024 * 1024;
    // The longest side an image is decoded at.
    static constexpr int maxImageDecodeSide = 2048;
    // The full-window view decodes up to this side (64 MiB at most).
    static constexpr int maxPictureViewSide = 4096;
    // The program's name, as windows and the toolbar show it.
    static constexpr const char *appName = "QuorvaneFile Viewer";
    // Content widths from this one on get two columns.
    static constexpr qreal wideLayoutMinWidth = 980;

    ViewerHomeState(ViewerSession &session, ViewerFileActions files, QObject *parent = nullptr);
    ~ViewerHomeState() override;

    // Lifecycle: listen to the session, take over the host's open requests,
    // open a queued package; and the reverse.
    void initState();
    void dispose();
    bool isAttached() const { return m_attached; }

    ViewerSession &session() const { return *m_session; }
    ViewerScreen screen() const;
    std::optional<ViewerScreen> lastScreen() const { return m_lastScreen; }
    PlaybackController *playback() const { return m_playback; }

    Screen viewScreen() const { return screenFor(screen()); }
    static Screen screenFor(ViewerScreen screen);
    QString screenName() const { return toString(screen()); }
    bool busy() const;
    QString fingerprint() const;
    QString unlockLabel() const;
    QString dropZoneStatus() const;
    QString errorText() const;
    bool hasError() const;
    // Why an open failed, when the reason is not the package's format (which
    // the notFound screen words itself): a missing file, a folder, no access.
    QString openFailureText() const;
    // The open package changed on disk: the screen offers to open it again.
    bool offersReopen() const;
    // The file name of the open package (made safe to show); empty when none.
    QString packageName() const;
    // The window's title: the package's name while one is open, else the
    // program's. The desktop adds the program's name after a document's
    // (QGuiApplication's display name), which gives "name — program".
    QString windowTitle() const;
    // Whether the chooser, a save, may start now (what the shortcuts follow).
    bool canChoose() const { return !busy(); }
    bool canSave() const { return hasMedia() && !busy(); }
    // A password was typed and nothing runs: what the Unlock button follows.
    bool canUnlock() const;
    // A short note about the last files handed to the window (dropped files
    // that are no package, files that were not opened); empty when none.
    QString notice() const { return m_notice; }
    // The outcome of the last save of the verified media now shown; empty
    // when there was none.
    QString saveMessage() const;
    bool saveFailed() const;
    // After a successful save of the media shown: its folder can be opened.
    bool canOpenSavedFolder() const;
    Q_INVOKABLE void openSavedFolder();
    QString slowUnlockNotice() const;
    bool cancelVisible() const;
    bool progressVisible() const;
    qreal progress() const;
    QVariantList visibleChecks() const;
    QString detailsEyebrow() const;
    // One line over the details screen's check lines: what was found.
    QString detailsSummary() const;
    bool showHowChecking() const { return m_showHowChecking; }
    bool showChangedMeaning() const { return m_showChangedMeaning; }
    bool showHowToCreate() const { return m_showHowToCreate; }
    TextEditingState *passwordField() const { return m_passwordField; }
    bool hasMedia() const;
    QString mediaTitle() const;
    QString mediaDescription() const;
    MediaKind mediaKind() const;
    QString mediaSource() const;
    QString unsupportedMediaText() const;
    int maxImageSide() const { return maxImageDecodeSide; }
    // The size the verified image is decoded at: its own, shrunk to fit
    // maxImageDecodeSide on the long side. Read from the file's header only
    // (as stored; upright for HEIF, whose reader turns the picture itself).
    QSize imageDecodeSize() const;
    static QSize boundedDecodeSize(QSize natural, int maxSide = maxImageDecodeSide);
    QSize pictureViewDecodeSize() const;

    // The verified picture over the whole window, fitted or at 100 %; it
    // closes by itself when the media changes.
    bool pictureViewOpen() const;
    bool pictureActualSize() const { return m_pictureActualSize; }
    Q_INVOKABLE void openPictureView();
    Q_INVOKABLE void closePictureView();
    Q_INVOKABLE void togglePictureSize();
    // Esc: leaves the full-window picture, else cancels a running comparison
    // or unlock.
    Q_INVOKABLE void escape();
    static QString undecodableMediaText();
    // The label and status while an operation runs.
    static QString checkingText();

    // ---- record details panel
    // The panel is offered on the screens of an open package.
    bool canShowRecordDetails() const;
    bool recordDetailsShown() const { return m_recordDetailsShown && canShowRecordDetails(); }
    // Every entry of the open package's details, in display order, as maps:
    // key, label, value, localTime (the capture time in the viewer's zone,
    // else empty), signedByOwner and mark (the words for it). Not a property:
    // the screen binds the two halves below, and every change reads each property.
    QVariantList recordDetails() const;
    // The same entries, split by whether the owner's signature covers them.
    QVariantList signedDetails() const;
    QVariantList unsignedDetails() const;
    // The changed screen's two fingerprints: the one the package or its
    // record names, and the one computed over the media as it was decrypted.
    QString recordedFingerprint() const;
    QString computedFingerprint() const;
    Q_INVOKABLE void showRecordDetails();
    Q_INVOKABLE void closeRecordDetails();
    // Puts `selection` on the clipboard, or all of `text` when nothing is selected.
    Q_INVOKABLE void copyText(const QString &text, const QString &selection = {});

    // ---- verification report
    // After an unlock, on the screens with a verdict.
    bool canSaveReport() const;
    QString reportMessage() const;
    bool reportFailed() const;
    // "<package base name>-report.pdf".
    static QString reportSaveName(const QString &packagePath);
    // Asks for a destination and writes the report there: JSON for a name
    // ending in ".json", a PDF for any other.
    Q_INVOKABLE void saveReport();

    // ---- comparing a loose file with the sealed media
    // Files larger than this show a progress bar while they are compared.
    static constexpr qint64 progressBarCompareBytes = 64LL * 1024 * 1024;
    bool canCompare() const;
    bool comparing() const { return bool(m_comparison); }
    bool comparisonProgressVisible() const;
    qreal comparisonProgress() const { return m_comparisonProgress; }
    bool hasComparison() const { return _shownComparison() != nullptr; }
    QString comparisonText() const;
    bool comparisonFailed() const;
    QString comparisonFileName() const;
    QString comparisonFileFingerprint() const;
    QString comparisonPackageFingerprint() const;
    static QString comparisonVerdictText(const LooseCopyComparison &comparison);
    // Asks for any file and compares it with the open package's media.
    Q_INVOKABLE void compareFile();
    // Compares the file at `path` with the open package's media.
    Q_INVOKABLE void compareWith(const QString &path);
    Q_INVOKABLE void cancelComparison();

    // ---- about
    bool aboutShown() const { return m_aboutShown; }
    static QString aboutTitle();
    static QString licencesText();
    Q_INVOKABLE void showAbout();
    Q_INVOKABLE void closeAbout();

    // The column rule: two columns from 980 logical pixels on.
    Q_INVOKABLE static bool isWide(qreal width) { return width >= wideLayoutMinWidth; }
    // How a product label is joined to its text.
    Q_INVOKABLE static QString productJoiner(const QString &label);
    // Image, video, audio or other, on the type's leading characters.
    static MediaKind mediaKindFor(const QString &mime);
    // What the notice bar says after files were handed over at once: which
    // package opened and how many files were left out, or that none of them is
    // a package. Empty when one package came alone.
    static QString noticeFor(const PackageChoice &choice);

    // The actions the controls run. Each starts its operation and returns;
    // a failure the session lets through is reported on the debug output.
    Q_INVOKABLE void choosePackage();
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void save();
    // Whether the window takes a drag of `urls` now: local files, no
    // operation running.
    Q_INVOKABLE bool acceptsDrop(const QList<QUrl> &urls) const;
    // Opens the first package among dropped or handed-over files, as the
    // chooser would, and says what was left out. With a package open, files
    // among which there is no package compare the first one with its media.
    Q_INVOKABLE void openFiles(const QList<QUrl> &urls);
    // Opens the package that is open once more, as the chooser would.
    Q_INVOKABLE void reopen();
    Q_INVOKABLE void done();
    // Back to the start screen from any screen: the same as Done.
    Q_INVOKABLE void startOver() { done(); }
    Q_INVOKABLE void play();
    Q_INVOKABLE void cancelUnlock();
    Q_INVOKABLE void toggleHowChecking();
    Q_INVOKABLE void toggleChangedMeaning();
    Q_INVOKABLE void toggleHowToCreate();

signals:
    // The screen was recomputed (after the property signals of what changed).
    void rebuilt();
    void screenChanged();
    void busyChanged();
    void fingerprintChanged();
    void unlockLabelChanged();
    void dropZoneStatusChanged();
    void errorTextChanged();
    void saveMessageChanged();
    void noticeChanged();
    void packageNameChanged();
    void actionsChanged();
    // The password field should take the keyboard focus: a package was opened
    // (on whatever screen), or a password was refused (`selectAll`: its text is
    // selected, so that typing replaces it).
    void focusPasswordField(bool selectAll);
    void slowUnlockNoticeChanged();
    void cancelVisibleChanged();
    void progressVisibleChanged();
    void visibleChecksChanged();
    void showHowCheckingChanged();
    void showChangedMeaningChanged();
    void showHowToCreateChanged();
    void mediaChanged();
    void pictureViewChanged();
    // The screen content changed: the page list goes back to offset 0 at once.
    void scrollToTop();
    void progressChanged();
    void recordDetailsChanged();
    void reportMessageChanged();
    void comparisonChanged();
    void comparisonProgressChanged();
    void aboutChanged();

private:
    // The operations behind the actions.
    QCoro::Task<> _choosePackage();
    QCoro::Task<> _unlock();
    QCoro::Task<> _save();
    QCoro::Task<> _done();
    QCoro::Task<> _reopen();
    QCoro::Task<> _openPath(QString path);
    void _setNotice(const QString &notice);
    void _onSession();
    void _askForFocus();
    void _rebuild();
    void _announceChanges();
    QCoro::Task<> _openPendingPaths();
    void _onFilesChosen();
    void _runDetached(QCoro::Task<> task, const char *action);
    void _onProgress();
    QCoro::Task<> _saveReport();
    QCoro::Task<> _compareFile();
    QCoro::Task<> _compareWith(QString path);
    QCoro::Task<> _openDropped(QStringList files);
    void _setComparisonProgress(qreal value);

    ViewerSession *m_session;
    ViewerFileActions m_files;
    TextEditingState *m_passwordField;
    std::optional<ViewerScreen> m_lastScreen;
    PlaybackController *m_playback;
    bool m_showHowChecking = true;
    bool m_showChangedMeaning = true;
    bool m_showHowToCreate = true;
    bool m_attached = false;
    bool m_disposed = false;
    int m_unlocksRunning = 0;
    qreal m_progress = 0;
    // The last save: the verified file it copied, and how it ended.
    struct SaveOutcome {
        QString mediaPath;
        QString message;
        bool failed = false;
        std::optional<QString> destination;
    };
    const SaveOutcome *_shownSave() const;
    // What a report belongs to: the open package and its verified media.
    QString _reportKey() const;
    std::optional<SaveOutcome> m_lastSave;
    // The package the password field last took the focus for, and whether an
    // operation was running at the session's last change.
    std::pair<QString, QByteArray> m_focusedFor;
    QString m_notice;
    bool m_wasBusy = false;
    std::optional<QSize> _storedPictureSize() const;
    mutable std::optional<std::pair<QString, QSize>> m_imageSizeCache;
    QString m_pictureViewFor;
    bool m_pictureActualSize = false;
    bool m_recordDetailsShown = false;
    bool m_aboutShown = false;
    // The last report saved for the media now shown, and how it ended.
    std::optional<SaveOutcome> m_lastReport;
    // A comparison's outcome belongs to the package it was made for.
    struct ComparisonOutcome {
        QString packagePath;
        QByteArray packageHead;
        QString fileName;
        std::optional<LooseCopyComparison> result;
        QString failure;
    };
    const ComparisonOutcome *_shownComparison() const;
    std::optional<ComparisonOutcome> m_lastComparison;
    // The running comparison: its control, and the size of its file.
    struct RunningComparison {
        std::shared_ptr<UnlockControl> control;
        qint64 size = 0;
    };
    std::optional<RunningComparison> m_comparison;
    qreal m_comparisonProgress = 0;
    QHash<int, QVariant> m_announced; // property index -> value last announced
};

} // namespace qvn
