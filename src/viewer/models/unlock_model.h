#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <utility>

namespace qvn {

class ViewerSession;

// The unlock of the open package: whether it may start, its button, its
// progress and Cancel, and where the keyboard goes. The password is the
// field's alone: it is handed over once, when the user unlocks.
class UnlockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer's controller")

    Q_PROPERTY(bool canUnlock READ canUnlock NOTIFY stateChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY stateChanged)
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY stateChanged)
    Q_PROPERTY(QString slowNotice READ slowNotice NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY stateChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)

public:
    // Media larger than this shows a progress bar while it unlocks.
    static constexpr qint64 progressBarMediaBytes = 64LL * 1024 * 1024;

    UnlockModel(ViewerSession &session, QObject *parent = nullptr);

    // A package is open and nothing runs. An empty password is a password.
    bool canUnlock() const { return m_canUnlock; }
    QString buttonLabel() const;
    // The open package's fingerprint as its header writes it, safe to show.
    QString fingerprint() const { return m_fingerprint; }
    // Said when the package asks for an unusually slow key derivation.
    QString slowNotice() const { return m_slowNotice; }
    // An unlock started here runs (what Cancel and Esc follow).
    bool running() const { return m_running; }
    bool progressVisible() const { return m_progressVisible; }
    qreal progress() const { return m_progress; }

    Q_INVOKABLE void unlock(const QString &password);
    Q_INVOKABLE void cancel();
    // Empties the field: another package is about to open, or Done.
    void forgetPassword();
    void refresh();

signals:
    void stateChanged();
    void progressChanged();
    // The password field takes the keyboard: a package was opened (`selectAll`
    // false), or its password was refused (true: typing replaces it).
    void focusPasswordField(bool selectAll);
    // The field lets go of what was typed: another package opened, Done, or
    // the unlock succeeded and the password is no longer needed.
    void clearPasswordField();

private:
    QCoro::Task<> _unlock(QString password);
    void _onSession();
    void _onProgress();
    void _guideKeyboard();

    ViewerSession *m_session;
    int m_unlocksRunning = 0;
    bool m_canUnlock = false;
    bool m_busy = false;
    QString m_fingerprint;
    QString m_slowNotice;
    bool m_running = false;
    bool m_progressVisible = false;
    qreal m_progress = 0;
    // The package the keyboard was last sent to the field for (its path and
    // header bytes), and whether an operation ran at the last change.
    std::pair<QString, QByteArray> m_focusedFor;
    bool m_wasBusy = false;
};

} // namespace qvn
