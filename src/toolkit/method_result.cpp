/*
 * Each factory fills the single variant with one alternative. kind() reads the variant's index, so
 * the order of the alternatives (value, error, not implemented) must match the Kind enum. For
 * example, fromError stores index 1, which kind() reports as Kind::error.
 */
#include "toolkit/method_result.h"

namespace qvn::toolkit {

MethodResult MethodResult::fromValue(MethodValue value) {
    MethodResult result;
    result.m_answer = std::move(value);
    return result;
}

MethodResult MethodResult::fromError(MethodError error) {
    MethodResult result;
    result.m_answer = std::move(error);
    return result;
}

MethodResult MethodResult::fromError(QString code, QString message, MethodValue details) {
    return fromError(MethodError{std::move(code), std::move(message), std::move(details)});
}

MethodResult MethodResult::notImplemented() {
    MethodResult result;
    result.m_answer = NotImplemented{};
    return result;
}

MethodValue MethodResult::value() const {
    // Any other alternative yields a default MethodValue, so value() on an error answer gives
    // none.
    if (const auto *value = std::get_if<MethodValue>(&m_answer))
        return *value;
    return {};
}

MethodError MethodResult::error() const {
    if (const auto *error = std::get_if<MethodError>(&m_answer))
        return *error;
    return {};
}

} // namespace qvn::toolkit
