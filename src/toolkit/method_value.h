#pragma once

#include "toolkit/toolkit_export.h"

#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace qvn::toolkit {

using TextMap = QMap<QString, QString>;

// A value that crosses a method channel: none, a text, or a map from text to
// text. Values are copied by the channel; QString and QMap share their data.
class QVN_TOOLKIT_EXPORT MethodValue {
public:
    using Variant = std::variant<std::monostate, QString, TextMap>;

    MethodValue() = default; // none
    MethodValue(QString text) : m_value(std::move(text)) {}
    MethodValue(TextMap map) : m_value(std::move(map)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isMap() const { return std::holds_alternative<TextMap>(m_value); }

    // The text or the map, or none when the value holds something else.
    std::optional<QString> text() const;
    std::optional<TextMap> map() const;

    const Variant &variant() const { return m_value; }

    friend bool operator==(const MethodValue &, const MethodValue &) = default;

private:
    Variant m_value;
};

} // namespace qvn::toolkit
