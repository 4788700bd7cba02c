#pragma once

#include "toolkit/method_call.h"
#include "toolkit/method_result.h"
#include "toolkit/toolkit_export.h"

#include <QByteArray>

#include <optional>
#include <stdexcept>

namespace qvn::toolkit {

// Bytes that are not a well-formed method call or reply.
class QVN_TOOLKIT_EXPORT CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one byte encoding of method calls and their replies that both sides of a
// method channel use. Written with QDataStream (version pinned to Qt 6.4, so
// integers are big-endian):
//
//   text     quint32 byte count, then that many bytes of UTF-8
//   value    quint8 tag: 0 none | 1 text, then the text | 2 map, then a quint32
//            entry count and, per entry in key order, the key text and the value text
//   call     method name text, then the argument value
//   reply    quint8 0, then the value                          (success)
//            quint8 1, then code text, message text, details value  (error)
//            no bytes at all (an absent reply)                   (not implemented)
//
// Decoding is strict: every byte must be used, texts must be valid UTF-8, map
// keys must be unique, and no count may promise more than the bytes that
// remain, so hostile input fails with CodecError without allocating beyond it.
class QVN_TOOLKIT_EXPORT StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall &call);
    static MethodCall decodeMethodCall(const QByteArray &bytes);

    // A not-implemented result encodes to the absent reply, and back.
    static std::optional<QByteArray> encodeEnvelope(const MethodResult &result);
    static MethodResult decodeEnvelope(const std::optional<QByteArray> &reply);
};

} // namespace qvn::toolkit
