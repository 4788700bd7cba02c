#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QUrl;

namespace qvn {

class HostFiles;
class ViewerSession;

// Saving a copy of the verified media: whether it may start, and how the last
// save of the media shown now ended.
class SaveModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer's controller")

    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QString message READ message NOTIFY outcomeChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY outcomeChanged)
    Q_PROPERTY(bool canOpenFolder READ canOpenFolder NOTIFY outcomeChanged)
    Q_PROPERTY(QString savedTo READ savedTo NOTIFY outcomeChanged)
    Q_PROPERTY(QString folderProblem READ folderProblem NOTIFY outcomeChanged)

public:
    // Opens a folder in the file manager; false when nothing could.
    using FolderOpener = std::function<bool(const QUrl &)>;

    SaveModel(ViewerSession &session, HostFiles &files, QObject *parent = nullptr);

    // Verified media is shown and nothing runs.
    bool canSave() const { return m_canSave; }
    QString message() const;
    bool failed() const { return m_shown && m_shown->failed; }
    // After a successful save of the media shown: its folder can be opened.
    bool canOpenFolder() const { return m_shown && !m_shown->failed; }
    // Where the media shown was last saved; empty when it was not.
    QString savedTo() const { return canOpenFolder() ? m_shown->destination : QString(); }

    // Why the folder of the copy could not be opened; empty otherwise.
    QString folderProblem() const { return m_folderProblem; }
    // By default the desktop's file manager (QDesktopServices).
    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    // Asks for a destination and copies the verified media there.
    Q_INVOKABLE void save();
    // The file manager shows the folder the media was saved to.
    Q_INVOKABLE void openFolder();
    void refresh();

signals:
    void canSaveChanged();
    void outcomeChanged();

private:
    struct Outcome {
        quint64 media = 0; // the session's serial of the media it copied
        QString message;
        bool failed = false;
        QString destination;
    };
    QCoro::Task<> _save();
    void _setOutcome(std::optional<Outcome> outcome);

    ViewerSession *m_session;
    HostFiles *m_files;
    FolderOpener m_openFolder;
    QString m_folderProblem;
    bool m_canSave = false;
    // The last save while the media it copied is the one shown.
    std::optional<Outcome> m_shown;
};

} // namespace qvn
