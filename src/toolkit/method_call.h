#pragma once

#include "toolkit/method_value.h"

namespace qvn::toolkit {

// One call on a method channel: the method's name and its one argument.
struct MethodCall {
    QString method;
    MethodValue argument;

    friend bool operator==(const MethodCall &, const MethodCall &) = default;
};

} // namespace qvn::toolkit
