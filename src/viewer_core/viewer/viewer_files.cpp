/*
 * Carries the viewer's file requests to the host over one method channel and takes the host's open
 * requests back. Each request goes through _invoke, which turns the reply into a path, into none
 * when the host lacks the method or answered nothing, or into a ChannelCallError. listenForOpens
 * installs the handler through which the host's openProofPath calls reach the given callback.
 */
#include "viewer/viewer_files.h"

#include "toolkit/method_channel.h"

namespace qvn {

using toolkit::MethodCall;
using toolkit::MethodChannel;
using toolkit::MethodResult;
using toolkit::MethodValue;

// The runtime_error text joins both parts: code "x" and message "y" give "x: y", while code() and
// message() stay apart.
ChannelCallError::ChannelCallError(QString code, QString message)
    : std::runtime_error(QStringLiteral("%1: %2").arg(code, message).toStdString()),
      m_code(std::move(code)), m_message(std::move(message)) {}

namespace {

MethodChannel filesChannel() {
    return MethodChannel(ViewerFileBridge::channelName());
}

QCoro::Task<MethodResult> handleHostCall(ViewerFileBridge::OpenCallback onOpen, MethodCall call) {
    if (call.method == QLatin1String("openProofPath")) {
        const std::optional<QString> path = call.argument.text();
        // A missing or empty path is ignored; the host gets the same empty success reply either
        // way.
        if (path && !path->isEmpty())
            co_await onOpen(*path);
    }
    co_return MethodResult::fromValue({});
}

} // namespace

QCoro::Task<std::optional<QString>> ViewerFileBridge::pickProofPackage() {
    return _invoke(QStringLiteral("pickProofPackage"));
}

QCoro::Task<std::optional<QString>> ViewerFileBridge::chooseSavePath(QString suggestedName) {
    return _invoke(QStringLiteral("chooseSavePath"),
                   toolkit::TextMap{{QStringLiteral("suggestedName"), std::move(suggestedName)}});
}

QCoro::Task<std::optional<QString>> ViewerFileBridge::pendingOpenPath() {
    return _invoke(QStringLiteral("pendingOpenPath"));
}

void ViewerFileBridge::listenForOpens(OpenCallback onOpen) {
    filesChannel().setAsyncMethodCallHandler([onOpen = std::move(onOpen)](MethodCall call) {
        return handleHostCall(onOpen, std::move(call));
    });
}

QCoro::Task<std::optional<QString>> ViewerFileBridge::_invoke(QString method,
                                                              MethodValue argument) {
    const MethodResult reply = co_await filesChannel().invokeMethod(method, std::move(argument));
    // Both the channel's own not-implemented reply and an error coded "notImplemented" count as a
    // host without this method, so the caller sees none rather than an error.
    if (reply.isNotImplemented())
        co_return std::nullopt;
    if (reply.isError()) {
        const toolkit::MethodError error = reply.error();
        if (error.code == QLatin1String("notImplemented"))
            co_return std::nullopt;
        throw ChannelCallError(error.code, error.message);
    }
    const MethodValue value = reply.value();
    if (value.isNone())
        co_return std::nullopt;
    if (!value.isText())
        throw ChannelCallError(
            unexpectedReplyCode(),
            QStringLiteral("The host answered %1 with a value that is not a text.").arg(method));
    co_return value.text();
}

} // namespace qvn
