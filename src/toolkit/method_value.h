#pragma once

#include "toolkit/toolkit_export.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace qvn::toolkit {

using TextMap = QMap<QString, QString>;
using TextList = QStringList;

// A value that crosses a method channel: none, a text, a map from text to
// text, or a list of texts. Values are copied by the channel; Qt's containers
// share their data.
class QVN_TOOLKIT_EXPORT MethodValue {
public:
    using Variant = std::variant<std::monostate, QString, TextMap, TextList>;

    MethodValue() = default; // none
    MethodValue(QString text) : m_value(std::move(text)) {}
    MethodValue(TextMap map) : m_value(std::move(map)) {}
    MethodValue(TextList list) : m_value(std::move(list)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isMap() const { return std::holds_alternative<TextMap>(m_value); }
    bool isList() const { return std::holds_alternative<TextList>(m_value); }

    // The text, the map or the list, or none when the value holds something else.
    std::optional<QString> text() const;
    std::optional<TextMap> map() const;
    std::optional<TextList> list() const;

    const Variant &variant() const { return m_value; }

    friend bool operator==(const MethodValue &, const MethodValue &) = default;

private:
    Variant m_value;
};

} // namespace qvn::toolkit
