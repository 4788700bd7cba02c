#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace qvn {

// Reading JSON from untrusted bytes and typed members from decoded objects.
//
// `parseStrictJson` first validates the bytes as strict UTF-8 (overlong forms,
// encoded surrogates and truncated sequences are errors), then as strict JSON of
// exactly one value of any kind (see strict_json_validator.h: no control
// characters or unknown escapes in strings, no lenient numbers, no duplicate keys,
// bounded nesting), then parses it. Every failure raises FormatError with a
// message "Invalid UTF-8 (...)" or "Invalid JSON: ...".
//
// The member readers follow one rule throughout: numbers are any JSON number,
// truncated toward zero to a 64-bit integer; texts must be JSON strings. A
// required member that is absent or null, or any member of the wrong JSON type,
// raises TypeMismatchError.
namespace json {

QJsonValue parseStrictJson(QByteArrayView bytes);

// True when the bytes are well-formed UTF-8; otherwise `error` (if given) says why.
bool isStrictUtf8(QByteArrayView bytes, QString *error = nullptr);

qint64 toTruncatedInteger(const QJsonValue &number);

qint64 requireInteger(const QJsonObject &object, const QString &key);
qint64 integerOr(const QJsonObject &object, const QString &key, qint64 fallback);
std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key);

QString requireText(const QJsonObject &object, const QString &key);
QString textOr(const QJsonObject &object, const QString &key, const QString &fallback);
std::optional<QString> optionalText(const QJsonObject &object, const QString &key);

// The member as text when it is a JSON string; none for anything else.
std::optional<QString> textIfString(const QJsonObject &object, const QString &key);

} // namespace json
} // namespace qvn
