#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Compact JSON text with members in the order given (QJsonObject would sort
// them), for reports. Values are JSON fragments made by these functions.
namespace qvn::json {

using Member = std::pair<QLatin1String, QByteArray>;

QByteArray null();
QByteArray string(const QString &text);
QByteArray string(const std::optional<QString> &text); // null when absent
QByteArray number(qint64 value);
QByteArray number(const std::optional<qint64> &value); // null when absent
QByteArray object(const QList<Member> &members);
QByteArray array(const QList<QByteArray> &items);
// Any JSON value as Qt writes it compactly (objects with their keys sorted).
QByteArray value(const QJsonValue &value);

} // namespace qvn::json
