#pragma once

#include <QPointer>
#include <QSettings>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;

namespace qvn::host {

// The open and save dialogs the relay shows. Each call shows its own dialog
// without blocking and returns at once; `done` runs exactly once, on the main
// thread, with the chosen path or none when the user cancelled.
class FileDialogs {
public:
    using Completion = std::function<void(std::optional<QString> path)>;

    virtual ~FileDialogs() = default;

    // One existing package file; never a directory.
    virtual void pickPackage(Completion done) = 0;
    // One existing file of any kind, to compare with a package's media; never a directory.
    virtual void pickFile(Completion done) = 0;
    // A path to save to, the name field holding `suggestedName`; new folders
    // may be made. `mime`, the type of what is saved (empty when unknown),
    // tells which of the user's folders suits it.
    virtual void chooseSavePath(const QString &suggestedName, const QString &mime,
                                Completion done) = 0;
};

// FileDialogs on QFileDialog, shown with open() and answered from `finished`.
class QtFileDialogs : public FileDialogs {
public:
    // The name filter of the open dialog: the package extension in any letter
    // case; "All files" comes second.
    static QString packageNameFilter();
    static QString allFilesFilter();

    // `useNativeDialogs` false forces Qt's own dialog (tests drive that one).
    // The folder of the last chosen file is kept in `settingsFile` (the
    // program's own settings when empty) and offered first next time.
    explicit QtFileDialogs(bool useNativeDialogs = true, QString settingsFile = {});

    // The window the dialogs stay above; none is fine.
    void setTransientParent(QWindow *window) { m_parent = window; }

    // One dialog at a time: while one is open, another request brings it to
    // the front and is answered with none.
    void pickPackage(Completion done) override;
    void pickFile(Completion done) override;
    // The save dialog starts in the folder of the last chosen file, else in
    // saveFolderFor's folder: never in the working folder, where a name such
    // as ".bashrc" could do harm.
    void chooseSavePath(const QString &suggestedName, const QString &mime,
                        Completion done) override;

    // The user's folder for what is saved: Pictures, Videos or Music for an
    // image, video or audio type, Documents for anything else (as
    // QStandardPaths names them), the home folder when that one is missing.
    // The type is `mime`, or when that is empty the one the MIME database
    // gives `suggestedName`'s extension.
    static QString saveFolderFor(const QString &suggestedName, const QString &mime);

private:
    QFileDialog *newDialog(const QString &startFolder);
    QString _lastFolder() const;
    bool _raiseOpenDialog();
    static std::unique_ptr<QSettings> _settings(const QString &file);
    void _finish(QFileDialog *dialog, Completion done,
                 std::function<bool(const QString &)> acceptable);

    bool m_native;
    QString m_settingsFile;
    QPointer<QFileDialog> m_open;
    QPointer<QWindow> m_parent;
};

} // namespace qvn::host
