/*
 * Assembles compact JSON text from fragments. The scalar helpers return finished fragments, and
 * object and array join fragments already made, in the order given, without parsing or checking
 * them, so nested text is built by passing one call's result into another. Escaping of strings and
 * of any other value is left to Qt's serializer through value.
 */
#include "verifier/domain/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace qvn::json {

QByteArray null() {
    return QByteArrayLiteral("null");
}

QByteArray string(const QString &text) {
    return value(QJsonValue(text));
}

QByteArray string(const std::optional<QString> &text) {
    return text ? string(*text) : null();
}

QByteArray number(qint64 value) {
    return QByteArray::number(value);
}

QByteArray number(const std::optional<qint64> &value) {
    return value ? number(*value) : null();
}

QByteArray object(const QList<Member> &members) {
    QByteArray text("{");
    for (const Member &member : members) {
        if (text.size() > 1)
            text.append(',');
        // Only the key is escaped here; the value fragment goes in exactly as given.
        text.append(string(QString(member.first))).append(':').append(member.second);
    }
    return text.append('}');
}

QByteArray value(const QJsonValue &item) {
    // Qt's own writing: the one-element array's text without its brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray array(const QList<QByteArray> &items) {
    QByteArray text("[");
    for (const QByteArray &item : items) {
        if (text.size() > 1)
            text.append(',');
        text.append(item);
    }
    return text.append(']');
}

} // namespace qvn::json
