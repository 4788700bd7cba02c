#pragma once

#include "file_dialogs.h"

#include "toolkit/binary_messenger.h"
#include "toolkit/method_call.h"
#include "toolkit/method_channel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace qvn::host {

// The host end of the files channel: answers the app's choosers, save-path and
// pending-paths calls, and pushes `openProofPaths` with the files the desktop
// asked the program to open, a batch at a time (the app decides which of them
// it opens). Paths that arrive before `attach` wait in `pending`, all of them
// one batch. Main thread only.
class ViewerFileRelay {
public:
    static constexpr const char *channelName = "com.quorvanecam.viewer/files";
    static constexpr const char *fallbackSaveName = "verified-media.bin";

    // The program's one relay, made on first use, with the desktop's dialogs.
    static ViewerFileRelay &shared();

    explicit ViewerFileRelay(std::unique_ptr<FileDialogs> dialogs);

    // Makes the channel on `messenger` (the host's endpoint), installs the
    // call handler and pushes the queued paths as one batch. Once.
    void attach(toolkit::MessengerEndpoint &messenger);
    bool isAttached() const { return m_channel.has_value(); }

    // Pushes `openProofPaths` with `paths` when attached (the reply is not
    // read); queues them in `pending` before. An empty batch is dropped.
    void open(const QStringList &paths);
    // Keeps a URL whose sandbox access was started, for the rest of the run.
    void keepScoped(const QUrl &url) { m_scoped.append(url); }

    const QStringList &pending() const { return m_pending; }
    const QList<QUrl> &scoped() const { return m_scoped; }
    FileDialogs &dialogs() { return *m_dialogs; }

    void handle(const toolkit::MethodCall &call, toolkit::MethodCallResult result);

    // The name the save dialog starts with: the argument's "suggestedName"
    // text, or "verified-media.bin" when there is none.
    static QString suggestedNameIn(const toolkit::MethodValue &argument);
    // The MIME type of what is saved: the argument's "mime" text, or empty.
    static QString mimeIn(const toolkit::MethodValue &argument);

private:
    void _push(const QStringList &paths);
    void _pick(toolkit::MethodCallResult result);
    void _pickFile(toolkit::MethodCallResult result);
    void _save(const QString &suggestedName, const QString &mime, toolkit::MethodCallResult result);
    void _complete(const std::optional<QString> &path, const toolkit::MethodCallResult &result);

    std::optional<toolkit::MethodChannel> m_channel;
    QStringList m_pending;
    QList<QUrl> m_scoped;
    std::unique_ptr<FileDialogs> m_dialogs;
};

} // namespace qvn::host
