#pragma once

#include "toolkit/method_value.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace qvn {

// A call to the host failed: the host answered with an error (other than
// "notImplemented"), or with a value of a kind the call does not expect.
class ChannelCallError : public std::runtime_error {
public:
    ChannelCallError(QString code, QString message);
    const QString &code() const noexcept { return m_code; }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_code;
    QString m_message;
};

// The app side of the host file channel. Stateless: every operation goes over
// the one channel of the current engine's app endpoint. A host that does not
// handle the channel or the method (no relay, or a not-implemented answer)
// yields none, so the viewer runs without file dialogs under such a host.
class ViewerFileBridge {
public:
    // Called with each batch of files the host asks the app to open; finishes
    // when the open has.
    using OpenCallback = std::function<QCoro::Task<>(QStringList paths)>;

    static QString channelName() { return QStringLiteral("com.quorvanecam.viewer/files"); }
    // The code with which the failure of a reply of the wrong kind is raised.
    static QString unexpectedReplyCode() { return QStringLiteral("unexpectedReply"); }

    // The path of the package the user chose, or none when cancelled.
    static QCoro::Task<std::optional<QString>> pickProofPackage();
    // The path of any file the user chose, or none when cancelled.
    static QCoro::Task<std::optional<QString>> pickFile();
    // The path the user chose to save to, or none when cancelled. `mime`, the
    // type of what is saved (left out when empty), tells the host which of
    // the user's folders the dialog starts in when it has no last folder.
    static QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName,
                                                              QString mime = {});
    // The files the host still holds for opening (the host drops them), empty
    // when none.
    static QCoro::Task<QStringList> pendingOpenPaths();
    // Installs the handler of the host's `openProofPaths` pushes, replacing the
    // earlier one: a list with at least one non-empty path is handed to
    // `onOpen` (empty paths left out) and the reply (none, or an error when
    // `onOpen` failed) waits for it. Any other call is answered with none and
    // does nothing.
    static void listenForOpens(OpenCallback onOpen);

private:
    static QCoro::Task<toolkit::MethodValue> _call(QString method,
                                                   toolkit::MethodValue argument = {});
    static QCoro::Task<std::optional<QString>> _invoke(QString method,
                                                       toolkit::MethodValue argument = {});
};

} // namespace qvn
