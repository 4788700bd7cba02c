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

// Calls `done` once, when the dialog closes, and lets the dialog go.
void finishWith(QFileDialog *dialog, FileDialogs::Completion done,
                std::function<bool(const QString &)> acceptable) {
    QObject::connect(
        dialog, &QDialog::finished, dialog,
        [dialog, done = std::move(done), acceptable = std::move(acceptable)](int code) {
            const QStringList files = dialog->selectedFiles();
            dialog->deleteLater();
            std::optional<QString> path;
            if (code == QDialog::Accepted && !files.isEmpty() && acceptable(files.constFirst()))
                path = files.constFirst();
            done(path);
        });
}

} // namespace

QString QtFileDialogs::packageNameFilter() {
    return QStringLiteral("QuorvaneFile proof (%1)").arg(anyCaseGlob(QStringLiteral("qvnproof")));
}

QString QtFileDialogs::allFilesFilter() {
    return QStringLiteral("All files (*)");
}

QtFileDialogs::QtFileDialogs(bool useNativeDialogs) : m_native(useNativeDialogs) {}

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
    finishWith(dialog, std::move(done),
               [](const QString &path) { return !QFileInfo(path).isDir(); });
    dialog->open();
}

void QtFileDialogs::chooseSavePath(const QString &suggestedName, Completion done) {
    if (_raiseOpenDialog())
        return done(std::nullopt);
    QFileDialog *dialog = newDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    finishWith(dialog, std::move(done), [](const QString &) { return true; });
    dialog->open();
}

} // namespace qvn::host
