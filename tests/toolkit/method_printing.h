/*
 * Gives QtTest readable text for channel values, method calls and results, so a failing QCOMPARE
 * prints their contents. The describe overloads build the text, and the toString overloads in the
 * same namespace pass it to QTest::toString, which QtTest finds through argument-dependent lookup.
 * The metatype declarations let MethodValue and MethodResult be used as data-driven test columns.
 */
#pragma once

// Readable QCOMPARE failures for channel values.

#include "toolkit/method_call.h"
#include "toolkit/method_result.h"

#include <QMetaType>
#include <QtTest>

namespace qvn::toolkit {

inline QString describe(const MethodValue &value) {
    // Text is quoted and each map entry is printed as a quoted pair in map iteration order, so a
    // map holding k to v prints {"k": "v"}. Anything that is neither text nor a map prints as
    // none.
    if (const auto text = value.text())
        return QStringLiteral("\"%1\"").arg(*text);
    if (const auto map = value.map()) {
        QStringList entries;
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            entries << QStringLiteral("\"%1\": \"%2\"").arg(it.key(), it.value());
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QStringLiteral("none");
}

inline QString describe(const MethodResult &result) {
    switch (result.kind()) {
    case MethodResult::Kind::value:
        return QStringLiteral("value %1").arg(describe(result.value()));
    case MethodResult::Kind::error:
        return QStringLiteral("error %1 \"%2\" %3")
            .arg(result.error().code, result.error().message, describe(result.error().details));
    // notImplemented falls through to the shared return below, which also covers any kind not
    // listed in the switch.
    case MethodResult::Kind::notImplemented:
        break;
    }
    return QStringLiteral("not implemented");
}

inline char *toString(const MethodValue &value) {
    return QTest::toString(describe(value));
}

inline char *toString(const MethodCall &call) {
    return QTest::toString(call.method + QLatin1Char('(') + describe(call.argument) +
                           QLatin1Char(')'));
}

inline char *toString(const MethodResult &result) {
    return QTest::toString(describe(result));
}

} // namespace qvn::toolkit

Q_DECLARE_METATYPE(qvn::toolkit::MethodValue)
Q_DECLARE_METATYPE(qvn::toolkit::MethodResult)
