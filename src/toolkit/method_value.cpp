/*
 * Typed accessors for MethodValue: each looks for its own alternative in the held variant with
 * std::get_if and returns a copy, or nullopt when another alternative is held.
 */
#include "toolkit/method_value.h"

namespace qvn::toolkit {

std::optional<QString> MethodValue::text() const {
    if (const auto *text = std::get_if<QString>(&m_value))
        return *text;
    return std::nullopt;
}

std::optional<TextMap> MethodValue::map() const {
    if (const auto *map = std::get_if<TextMap>(&m_value))
        return *map;
    return std::nullopt;
}

std::optional<TextList> MethodValue::list() const {
    if (const auto *list = std::get_if<TextList>(&m_value))
        return *list;
    return std::nullopt;
}

} // namespace qvn::toolkit
