/*
 * Shows open and save dialogs on QFileDialog without blocking and reports the choice through a
 * completion. A request first raises any dialog already open; otherwise newDialog makes one,
 * records it as the open one and sets its start folder, and _finish wires its finished signal to
 * check the choice, store its folder and hand the path on. The stored folder starts later dialogs;
 * the save dialog falls back to a standard folder picked by type.
 */
#include "file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace qvn::host {

namespace {

// "*.[qQ][vV]..." so that the filter matches the extension in any letter case,
// on every file system and in Qt's own dialog as well as the native ones.
QString anyCaseGlob(const QString &extension) {
    QString glob = QStringLiteral("*.");
    for (const QChar c : extension)
        glob += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    return glob;
}

const QString lastFolderKey = QStringLiteral("dialogs/lastFolder");

QStandardPaths::StandardLocation locationFor(const QString &type) {
    if (type.startsWith(QLatin1String("image/")))
        return QStandardPaths::PicturesLocation;
    if (type.startsWith(QLatin1String("video/")))
        return QStandardPaths::MoviesLocation;
    if (type.startsWith(QLatin1String("audio/")))
        return QStandardPaths::MusicLocation;
    return QStandardPaths::DocumentsLocation;
}

bool isFolder(const QString &path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString QtFileDialogs::packageNameFilter() {
    return QStringLiteral("QuorvaneFile proof (%1)").arg(anyCaseGlob(QStringLiteral("qvnproof")));
}

QString QtFileDialogs::allFilesFilter() {
    return QStringLiteral("All files (*)");
}

QtFileDialogs::QtFileDialogs(bool useNativeDialogs, QString settingsFile)
    : m_native(useNativeDialogs), m_settingsFile(std::move(settingsFile)) {}

std::unique_ptr<QSettings> QtFileDialogs::_settings(const QString &file) {
    // An empty name means Qt's default settings store for the application; otherwise an INI file
    // at that path.
    if (file.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Calls `done` once, when the dialog closes, keeps the chosen file's folder
// for the next dialog, and lets the dialog go.
void QtFileDialogs::_finish(QFileDialog *dialog, Completion done,
                            std::function<bool(const QString &)> acceptable) {
    // The dialog is the context, so the connection ends when the dialog is deleted; the lambda
    // does not hold this and reopens the settings from its own copy of the file name.
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [settingsFile = m_settingsFile, dialog, done = std::move(done),
         acceptable = std::move(acceptable)](int code) {
            const QStringList files = dialog->selectedFiles();
            // The selection is read before the deletion is scheduled; deleteLater takes effect
            // only once control returns to the event loop.
            dialog->deleteLater();
            std::optional<QString> path;
            // A rejected dialog, an empty selection or a choice the check refuses, such as a
            // directory in the open dialogs, gives none, and none leaves the stored folder as it
            // was.
            if (code == QDialog::Accepted && !files.isEmpty() && acceptable(files.constFirst()))
                path = files.constFirst();
            if (path)
                _settings(settingsFile)->setValue(lastFolderKey, QFileInfo(*path).absolutePath());
            done(path);
        });
}

bool QtFileDialogs::_raiseOpenDialog() {
    if (!m_open || !m_open->isVisible()) // a finished dialog is hidden, then deleted
        return false;
    m_open->raise();
    m_open->activateWindow();
    return true;
}

QString QtFileDialogs::saveFolderFor(const QString &suggestedName, const QString &mime) {
    // An explicit type is normalised, so " Image/PNG " becomes "image/png"; otherwise the type
    // comes from the name's extension alone, and an unknown extension ends in Documents.
    const QString type =
        mime.isEmpty()
            ? QMimeDatabase().mimeTypeForFile(suggestedName, QMimeDatabase::MatchExtension).name()
            : mime.trimmed().toLower();
    // Documents is tried second so that a missing Pictures, Movies or Music folder still lands in
    // a standard folder before the home folder.
    for (const QStandardPaths::StandardLocation location :
         {locationFor(type), QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (isFolder(folder))
            return folder;
    }
    return QDir::homePath();
}

// The folder of the last chosen file, while it is a folder; else empty.
QString QtFileDialogs::_lastFolder() const {
    const QString folder = _settings(m_settingsFile)->value(lastFolderKey).toString();
    return isFolder(folder) ? folder : QString();
}

QFileDialog *QtFileDialogs::newDialog(const QString &startFolder) {
    auto *dialog = new QFileDialog;
    m_open = dialog;
    if (!startFolder.isEmpty())
        dialog->setDirectory(startFolder);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !m_native);
    // The dialog must outlive its closing: the finished handler reads its selection and schedules
    // its deletion itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (m_parent) {
        dialog->winId(); // makes the dialog's window so that it can have a parent window
        if (QWindow *handle = dialog->windowHandle())
            handle->setTransientParent(m_parent);
    }
    return dialog;
}

void QtFileDialogs::pickPackage(Completion done) {
    // While a dialog is open, the new request is answered at once with none and is not queued.
    if (_raiseOpenDialog())
        return done(std::nullopt);
    QFileDialog *dialog = newDialog(_lastFolder());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    dialog->setNameFilters({packageNameFilter(), allFilesFilter()});
    _finish(dialog, std::move(done), [](const QString &path) { return !QFileInfo(path).isDir(); });
    dialog->open();
}

void QtFileDialogs::pickFile(Completion done) {
    if (_raiseOpenDialog())
        return done(std::nullopt);
    QFileDialog *dialog = newDialog(_lastFolder());
    dialog->setWindowTitle(QFileDialog::tr("Choose a file to compare"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({allFilesFilter()});
    _finish(dialog, std::move(done), [](const QString &path) { return !QFileInfo(path).isDir(); });
    dialog->open();
}

void QtFileDialogs::chooseSavePath(const QString &suggestedName, const QString &mime,
                                   Completion done) {
    if (_raiseOpenDialog())
        return done(std::nullopt);
    const QString lastFolder = _lastFolder();
    QFileDialog *dialog =
        newDialog(lastFolder.isEmpty() ? saveFolderFor(suggestedName, mime) : lastFolder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    // Any save path is accepted, including one that does not exist yet.
    _finish(dialog, std::move(done), [](const QString &) { return true; });
    dialog->open();
}

} // namespace qvn::host
