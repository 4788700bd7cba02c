// Proof record reading over any JSON the strict reader accepts.

#include "fuzz_support.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QJsonObject>

QVN_FUZZ_TARGET(proof_record) {
    qvn::fuzz::expectDocumented([&] {
        const QJsonValue value = qvn::json::parseStrictJson(QByteArrayView(data, qsizetype(size)));
        if (!value.isObject())
            return;
        const qvn::ProofRecord record = qvn::ProofRecord::fromJson(value.toObject());
        // A record that was read writes a map that reads back.
        (void)qvn::ProofRecord::fromJson(record.toJson());
    });
    return 0;
}
