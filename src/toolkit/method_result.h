#pragma once

#include "toolkit/method_value.h"

namespace qvn::toolkit {

// An error answer: a code text, a message for people and optional details.
struct MethodError {
    QString code;
    QString message;
    MethodValue details;

    friend bool operator==(const MethodError &, const MethodError &) = default;
};

// The answer to a method call: a value, an error, or "not implemented" (nothing
// on the other side handles the channel, or its handler declined the method).
// A default-constructed result is the value none.
class QVN_TOOLKIT_EXPORT MethodResult {
public:
    enum class Kind { value, error, notImplemented };

    MethodResult() = default;
    static MethodResult fromValue(MethodValue value);
    static MethodResult fromError(MethodError error);
    static MethodResult fromError(QString code, QString message = {}, MethodValue details = {});
    static MethodResult notImplemented();

    Kind kind() const { return static_cast<Kind>(m_answer.index()); }
    bool isValue() const { return kind() == Kind::value; }
    bool isError() const { return kind() == Kind::error; }
    bool isNotImplemented() const { return kind() == Kind::notImplemented; }

    // The value (none unless this is a value answer) and the error (empty
    // unless this is an error answer).
    MethodValue value() const;
    MethodError error() const;

    friend bool operator==(const MethodResult &, const MethodResult &) = default;

private:
    struct NotImplemented {
        friend bool operator==(const NotImplemented &, const NotImplemented &) = default;
    };
    std::variant<MethodValue, MethodError, NotImplemented> m_answer;
};

} // namespace qvn::toolkit
