// The channel codec: method calls (first byte even) and reply envelopes (odd).
// Whatever decodes re-encodes to bytes that decode to the same value.

#include "fuzz_support.h"
#include "toolkit/standard_method_codec.h"

using qvn::toolkit::CodecError;
using qvn::toolkit::StandardMethodCodec;

namespace {

// The re-encoded call is decoded again and compared with `==`, so any value whose encoding decodes
// to something else aborts.
void fuzzCall(const QByteArray &bytes) {
    const qvn::toolkit::MethodCall call = StandardMethodCodec::decodeMethodCall(bytes);
    const QByteArray encoded = StandardMethodCodec::encodeMethodCall(call);
    if (!(StandardMethodCodec::decodeMethodCall(encoded) == call))
        qvn::fuzz::violated("method call does not round-trip");
}

// When `absent` is set, the envelope is decoded from no reply at all, and the bytes are ignored.
void fuzzEnvelope(const QByteArray &bytes, bool absent) {
    const std::optional<QByteArray> reply =
        absent ? std::nullopt : std::optional<QByteArray>(bytes);
    const qvn::toolkit::MethodResult result = StandardMethodCodec::decodeEnvelope(reply);
    const std::optional<QByteArray> encoded = StandardMethodCodec::encodeEnvelope(result);
    if (!(StandardMethodCodec::decodeEnvelope(encoded) == result))
        qvn::fuzz::violated("reply envelope does not round-trip");
}

} // namespace

QVN_FUZZ_TARGET(method_codec) {
    // An empty input has no selector byte, so there is nothing to run.
    if (size == 0)
        return 0;
    const QByteArray bytes = qvn::fuzz::bytesOf(data + 1, size - 1);
    try {
        // The first byte only selects the case, for example 0x04 a call, 0x03 an envelope and 0xff
        // an absent reply, and the rest is the payload.
        if (data[0] % 2 == 0)
            fuzzCall(bytes);
        else
            fuzzEnvelope(bytes, data[0] == 0xff);
    } catch (const CodecError &) {
    }
    return 0;
}
