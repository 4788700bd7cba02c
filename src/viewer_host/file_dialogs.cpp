#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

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
    if (file.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Calls `done` once, when the dialog closes, keeps the chosen file's folder
// for the next dialog, and lets the dialog go.
void QtFileDialogs::_finish(QFileDialog *dialog, Completion done,
                            std::function<bool(const QString &)> acceptable) {
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [settingsFile = m_settingsFile, dialog, done = std::move(done),
         acceptable = std::move(acceptable)](int code) {
            const QStringList files = dialog->selectedFiles();
            dialog->deleteLater();
            std::optional<QString> path;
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

QFileDialog *QtFileDialogs::newDialog() {
    auto *dialog = new QFileDialog;
    m_open = dialog;
    const QString lastFolder = _settings(m_settingsFile)->value(lastFolderKey).toString();
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir())
        dialog->setDirectory(lastFolder);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !m_native);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    if (m_parent) {
        dialog->winId(); // makes the dialog's window so that it can have a parent window
        if (QWindow *handle = dialog->windowHandle())
            handle->setTransientParent(m_parent);
    }
    return dialog;
}

void QtFileDialogs::pickPackage(Completion done) {
    if (_raiseOpenDialog())
        return done(std::nullopt);
    QFileDialog *dialog = newDialog();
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
    QFileDialog *dialog = newDialog();
    dialog->setWindowTitle(QFileDialog::tr("Choose a file to compare"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({allFilesFilter()});
    _finish(dialog, std::move(done), [](const QString &path) { return !QFileInfo(path).isDir(); });
    dialog->open();
}

void QtFileDialogs::chooseSavePath(const QString &suggestedName, Completion done) {
    if (_raiseOpenDialog())
        return done(std::nullopt);
    QFileDialog *dialog = newDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    _finish(dialog, std::move(done), [](const QString &) { return true; });
    dialog->open();
}

} // namespace qvn::host
