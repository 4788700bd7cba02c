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
    // A path to save to, the name field holding `suggestedName`; new folders may be made.
    virtual void chooseSavePath(const QString &suggestedName, Completion done) = 0;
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
    void chooseSavePath(const QString &suggestedName, Completion done) override;

private:
    QFileDialog *newDialog();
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
