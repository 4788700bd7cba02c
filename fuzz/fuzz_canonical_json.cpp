// Canonical JSON: for any JSON the reader accepts, canonicalising, reading the
// text back and canonicalising again gives the same text.

#include "fuzz_support.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/domain/proof/canonical_json.h"

QVN_FUZZ_TARGET(canonical_json) {
    QString first;
    try {
        const QJsonValue value = qvn::json::parseStrictJson(QByteArrayView(data, qsizetype(size)));
        first = qvn::canonicalizeJson(value);
    } catch (const qvn::FormatError &) {
        return 0; // not JSON the reader accepts
    } catch (const qvn::InvalidArgumentError &) {
        return 0; // a value canonical JSON refuses (fractions, huge numbers)
    }
    QString second;
    try {
        second = qvn::canonicalizeJson(qvn::json::parseStrictJson(first.toUtf8()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "canonical text rejected: %s\n", error.what());
        qvn::fuzz::violated("canonical text does not read back");
    }
    if (first != second) {
        std::fprintf(stderr, "first:  %s\nsecond: %s\n", qPrintable(first), qPrintable(second));
        qvn::fuzz::violated("canonical JSON is not idempotent");
    }
    return 0;
}
