/*
 * Carries the viewer's file requests to the host over one named method channel and turns the
 * host's replies into optional paths or path lists. Every outgoing request goes through _call,
 * which turns a not-implemented reply of either form into an empty value and any other error into
 * ChannelCallError. _invoke and pendingOpenPaths then check the kind of the value. listenForOpens
 * works the other way, installing a handler on the same channel that hands openProofPaths pushes
 * to the callback.
 */
#include "verifier/channel/viewer_files.h"

#include "toolkit/method_channel.h"

namespace qvn {

using toolkit::MethodCall;
using toolkit::MethodChannel;
using toolkit::MethodResult;
using toolkit::MethodValue;

// The what() text joins the two as "code: message", while code and message stay available apart
// for callers that branch on the code.
ChannelCallError::ChannelCallError(QString code, QString message)
    : std::runtime_error(QStringLiteral("%1: %2").arg(code, message).toStdString()),
      m_code(std::move(code)), m_message(std::move(message)) {}

namespace {

// Builds a new channel object on each use; all of them share one name, so the calls and the
// handler meet on the same channel.
MethodChannel filesChannel() {
    return MethodChannel(ViewerFileBridge::channelName());
}

// Answers every host call with an empty value, and only openProofPaths does anything. An argument
// that is not a list counts as no paths. A list holding only empty strings never reaches the
// callback. An exception from onOpen leaves the coroutine before the co_return.
QCoro::Task<MethodResult> handleHostCall(ViewerFileBridge::OpenCallback onOpen, MethodCall call) {
    if (call.method == QLatin1String("openProofPaths")) {
        QStringList paths = call.argument.list().value_or(QStringList());
        // Empty strings are dropped, so ["a", "", "b"] becomes ["a", "b"].
        paths.removeAll(QString());
        if (!paths.isEmpty())
            co_await onOpen(std::move(paths));
    }
    co_return MethodResult::fromValue({});
}

} // namespace

QCoro::Task<std::optional<QString>> ViewerFileBridge::pickProofPackage() {
    return _invoke(QStringLiteral("pickProofPackage"));
}

QCoro::Task<std::optional<QString>> ViewerFileBridge::pickFile() {
    return _invoke(QStringLiteral("pickFile"));
}

QCoro::Task<std::optional<QString>> ViewerFileBridge::chooseSavePath(QString suggestedName,
                                                                     QString mime) {
    // The host always gets a map with suggestedName, and mime is added only when it is not empty.
    toolkit::TextMap argument{{QStringLiteral("suggestedName"), std::move(suggestedName)}};
    if (!mime.isEmpty())
        argument.insert(QStringLiteral("mime"), std::move(mime));
    return _invoke(QStringLiteral("chooseSavePath"), std::move(argument));
}

QCoro::Task<QStringList> ViewerFileBridge::pendingOpenPaths() {
    // A none answer becomes an empty list, so a host without this method reads as having nothing
    // pending.
    const MethodValue value = co_await _call(QStringLiteral("pendingOpenPaths"));
    if (value.isNone())
        co_return QStringList();
    if (!value.isList())
        throw ChannelCallError(
            unexpectedReplyCode(),
            QStringLiteral("The host answered pendingOpenPaths with a value that is not a list."));
    QStringList paths = *value.list();
    paths.removeAll(QString());
    co_return paths;
}

void ViewerFileBridge::listenForOpens(OpenCallback onOpen) {
    // The callback is moved into the handler, which copies it into each handleHostCall coroutine,
    // so it outlives the call that installed it.
    filesChannel().setAsyncMethodCallHandler([onOpen = std::move(onOpen)](MethodCall call) {
        return handleHostCall(onOpen, std::move(call));
    });
}

// The reply's value; none when the host does not handle the call.
QCoro::Task<MethodValue> ViewerFileBridge::_call(QString method, MethodValue argument) {
    // Both forms of "not handled" become none: the channel's not-implemented result and an error
    // whose code is notImplemented.
    const MethodResult reply = co_await filesChannel().invokeMethod(method, std::move(argument));
    if (reply.isNotImplemented())
        co_return MethodValue();
    if (reply.isError()) {
        const toolkit::MethodError error = reply.error();
        if (error.code == QLatin1String("notImplemented"))
            co_return MethodValue();
        throw ChannelCallError(error.code, error.message);
    }
    co_return reply.value();
}

QCoro::Task<std::optional<QString>> ViewerFileBridge::_invoke(QString method,
                                                              MethodValue argument) {
    const MethodValue value = co_await _call(method, std::move(argument));
    if (value.isNone())
        co_return std::nullopt;
    // A reply that is neither none nor text, such as a number, is raised with unexpectedReplyCode
    // instead of being read as a path.
    if (!value.isText())
        throw ChannelCallError(
            unexpectedReplyCode(),
            QStringLiteral("The host answered %1 with a value that is not a text.").arg(method));
    co_return value.text();
}

} // namespace qvn
