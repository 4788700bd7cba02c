/*
 * Plays the host side of the viewer files channel for tests. The constructor installs a handler on
 * the host endpoint that records each incoming call and replies with answer(). The destructor
 * clears that handler, so the endpoint keeps no handler that points at a destroyed object. send
 * and pushOpen go the other way and invoke methods on the app.
 */
#include "support/fake_file_host.h"

#include "toolkit/method_channel.h"
#include "verifier/channel/viewer_files.h"

#include <utility>

namespace qvn::test {

using toolkit::MethodCall;
using toolkit::MethodCallResult;
using toolkit::MethodChannel;
using toolkit::MethodResult;

FakeFileHost::FakeFileHost(toolkit::MessengerEndpoint &hostEndpoint) : m_endpoint(hostEndpoint) {
    MethodChannel(ViewerFileBridge::channelName(), &m_endpoint)
        .setMethodCallHandler([this](const MethodCall &call, MethodCallResult result) {
            calls.append(call);
            result.answer(answer(call));
        });
}

FakeFileHost::~FakeFileHost() {
    MethodChannel(ViewerFileBridge::channelName(), &m_endpoint).setMethodCallHandler({});
}

MethodResult FakeFileHost::answer(const MethodCall &call) {
    if (answers.contains(call.method))
        return answers.value(call.method);
    if (call.method == QLatin1String("pendingOpenPaths"))
        return pending.isEmpty() ? MethodResult()
                                 : MethodResult::fromValue(std::exchange(pending, {}));
    return MethodResult::notImplemented();
}

QCoro::Task<MethodResult> FakeFileHost::send(QString method, toolkit::MethodValue argument) {
    return MethodChannel(ViewerFileBridge::channelName(), &m_endpoint)
        .invokeMethod(method, argument);
}

QCoro::Task<MethodResult> FakeFileHost::pushOpen(QStringList paths) {
    return send(QStringLiteral("openProofPaths"), toolkit::MethodValue(std::move(paths)));
}

} // namespace qvn::test
