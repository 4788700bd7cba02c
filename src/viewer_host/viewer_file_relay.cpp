/*
 * Links the host to the app over a method channel. Paths the desktop asks to open collect in
 * m_pending until attach makes the channel, then go out as one openProofPaths call; later opens go
 * straight out. handle dispatches the app's calls. Each chooser runs a FileDialogs call whose
 * callback answers through _complete, and pendingOpenPaths hands over and clears whatever is still
 * queued.
 */
#include "viewer_file_relay.h"

#include "host_trace.h"
#include "security_scoped_access.h"

namespace qvn::host {

using toolkit::MethodCall;
using toolkit::MethodCallResult;
using toolkit::MethodChannel;
using toolkit::MethodValue;

// A function-local static, made on the first call and kept until the program exits.
ViewerFileRelay &ViewerFileRelay::shared() {
    static ViewerFileRelay relay(std::make_unique<QtFileDialogs>());
    return relay;
}

ViewerFileRelay::ViewerFileRelay(std::unique_ptr<FileDialogs> dialogs)
    : m_dialogs(std::move(dialogs)) {}

void ViewerFileRelay::attach(toolkit::MessengerEndpoint &messenger) {
    m_channel.emplace(QString::fromLatin1(channelName), &messenger);
    m_channel->setMethodCallHandler(
        [this](const MethodCall &call, MethodCallResult result) { handle(call, result); });
    // std::exchange empties m_pending as it pushes, so a later pendingOpenPaths call finds nothing
    // to repeat.
    if (!m_pending.isEmpty())
        _push(std::exchange(m_pending, {}));
}

void ViewerFileRelay::open(const QStringList &paths) {
    if (paths.isEmpty())
        return;
    if (m_channel)
        _push(paths);
    else
        m_pending.append(paths);
}

void ViewerFileRelay::_push(const QStringList &paths) {
    for (const QString &path : paths)
        traceOpen(path);
    // The app's reply is of no interest here.
    m_channel->sendMethodCall(QStringLiteral("openProofPaths"), MethodValue(paths));
}

void ViewerFileRelay::handle(const MethodCall &call, MethodCallResult result) {
    // pendingOpenPaths answers an empty value when nothing waits; otherwise it returns the queued
    // list and clears it.
    if (call.method == QLatin1String("pickProofPackage"))
        _pick(std::move(result));
    else if (call.method == QLatin1String("pickFile"))
        _pickFile(std::move(result));
    else if (call.method == QLatin1String("chooseSavePath"))
        _save(suggestedNameIn(call.argument), mimeIn(call.argument), std::move(result));
    else if (call.method == QLatin1String("pendingOpenPaths"))
        result.success(m_pending.isEmpty() ? MethodValue()
                                           : MethodValue(std::exchange(m_pending, {})));
    else
        result.notImplemented();
}

QString ViewerFileRelay::suggestedNameIn(const MethodValue &argument) {
    // The channel carries maps of texts only, so an entry that is present is a text.
    const std::optional<toolkit::TextMap> map = argument.map();
    // An argument that is no map, or a map without the key, gives the fallback name; a key that is
    // present with an empty text gives an empty name.
    if (map && map->contains(QStringLiteral("suggestedName")))
        return map->value(QStringLiteral("suggestedName"));
    return QString::fromLatin1(fallbackSaveName);
}

QString ViewerFileRelay::mimeIn(const MethodValue &argument) {
    const std::optional<toolkit::TextMap> map = argument.map();
    // No map or no "mime" entry gives an empty string.
    return map ? map->value(QStringLiteral("mime")) : QString();
}

void ViewerFileRelay::_pick(MethodCallResult result) {
    // The result is captured by value, so the callback can answer it whenever the dialog reports
    // back.
    m_dialogs->pickPackage(
        [this, result](std::optional<QString> path) { _complete(path, result); });
}

void ViewerFileRelay::_pickFile(MethodCallResult result) {
    m_dialogs->pickFile([this, result](std::optional<QString> path) { _complete(path, result); });
}

void ViewerFileRelay::_save(const QString &suggestedName, const QString &mime,
                            MethodCallResult result) {
    m_dialogs->chooseSavePath(suggestedName, mime, [this, result](std::optional<QString> path) {
        _complete(path, result);
    });
}

void ViewerFileRelay::_complete(const std::optional<QString> &path,
                                const MethodCallResult &result) {
    // A dialog that yields no path answers success with no value rather than an error.
    if (!path) {
        result.success();
        return;
    }
    const QUrl url = QUrl::fromLocalFile(*path);
    // The URL is kept only when access was actually started; outside macOS that never happens.
    if (startSecurityScopedAccess(url))
        keepScoped(url);
    result.success(*path);
}

} // namespace qvn::host
