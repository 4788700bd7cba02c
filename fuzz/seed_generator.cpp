// Writes the harnesses' starting corpus with the test-support writers:
//   fuzz_seed_generator <dir>   creates <dir>/<harness>/<name> files.

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"
#include "toolkit/standard_method_codec.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <cstdio>

using namespace qvn;

namespace {

QString g_root;

void put(const QString &harness, const QString &name, const QByteArray &bytes) {
    const QString dir = QDir(g_root).filePath(harness);
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray mediaOf(qsizetype length) {
    QByteArray media(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        media[i] = char((i * 31 + 7) & 0xff);
    return media;
}

QJsonObject recordFor(const QByteArray &media, const QString &mime) {
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(media, QCryptographicHash::Sha256).toHex());
    return test::signedProofRecord(sha, media.size(), mime);
}

QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void packages() {
    const QByteArray media = mediaOf(300);
    test::V1SealOptions v1;
    v1.proof = recordFor(media, v1.mime);
    const test::SealedV1 sealedV1 = test::sealV1(media, v1);
    test::V2SealOptions v2;
    v2.plainChunkBytes = 100;
    v2.proof = recordFor(media, v2.mime);
    const test::SealedV2 sealedV2 = test::sealV2(media, v2);
    const QByteArray plainV2 = test::sealV2(QByteArray(), test::V2SealOptions{}).bytes;
    for (const QString &harness : {QStringLiteral("container"), QStringLiteral("inspection")}) {
        put(harness, QStringLiteral("v1"), sealedV1.bytes);
        put(harness, QStringLiteral("v2"), sealedV2.bytes);
        put(harness, QStringLiteral("v2_empty"), plainV2);
        put(harness, QStringLiteral("v1_no_record"), test::containerBytes(1, test::sampleMeta()));
        put(harness, QStringLiteral("header"), test::headerBytes("QVNPROOF", 1, 2));
    }
    put(QStringLiteral("sealed_inner"), QStringLiteral("envelope"), sealedV1.envelope);
    put(QStringLiteral("sealed_inner"), QStringLiteral("gps"),
        test::v1Envelope(
            R"({"title":"T","description":"D","gps_latitude":"1.5","gps_longitude":"-2"})",
            "media"));
    put(QStringLiteral("sealed_inner"), QStringLiteral("empty"), test::v1Envelope("{}", {}));
}

void records() {
    const QByteArray media = mediaOf(40);
    const QJsonObject record = recordFor(media, QStringLiteral("image/jpeg"));
    QJsonObject full = record;
    full.insert(QStringLiteral("chain"), QStringLiteral("polygon"));
    full.insert(QStringLiteral("chain_id"), 137);
    full.insert(QStringLiteral("chain_tx_hash"), QString(64, u'a'));
    full.insert(QStringLiteral("contract_address"),
                QStringLiteral("0x5A0b54D5dc17e0AadC383d2db43B0a0D3E029c4c"));
    full.insert(QStringLiteral("lower_bound"), QJsonObject{{"block", 1},
                                                           {"block_hash", QString(64, u'b')},
                                                           {"time", "2024-01-01T00:00:00Z"}});
    for (const QString &harness :
         {QStringLiteral("proof_record"), QStringLiteral("canonical_json")}) {
        put(harness, QStringLiteral("record"), compact(record));
        put(harness, QStringLiteral("record_full"), compact(full));
        put(harness, QStringLiteral("sample"), compact(test::sampleProofRecord()));
    }
    put(QStringLiteral("canonical_json"), QStringLiteral("meta"),
        compact(test::sampleMeta(test::SampleMeta().chunked(64))));
    put(QStringLiteral("canonical_json"), QStringLiteral("values"),
        R"([null,true,false,0,-1,9007199254740991,"\u0000\ud800\"\\\/\b\f\n\r\t",{"b":null,"a":[1.0,{}]}])");
}

// [plain chunk size][damage][position u16][metadata length][metadata][media]
QByteArray unlockInput(quint8 chunk, quint8 damage, quint16 position, const QByteArray &metadata,
                       const QByteArray &media) {
    QByteArray input(4, '\0');
    input[0] = char(chunk);
    input[1] = char(damage);
    qToBigEndian(position, input.data() + 2);
    return input + char(metadata.size()) + metadata + media;
}

void unlocks() {
    const QByteArray metadata =
        R"({"title":"Clip","download_name":"clip.mp4","gps_latitude":"1","gps_longitude":"2"})";
    put(QStringLiteral("v2_unlock"), QStringLiteral("valid"),
        unlockInput(15, 0, 0, metadata, mediaOf(100)));
    put(QStringLiteral("v2_unlock"), QStringLiteral("to_file"),
        unlockInput(31, 0x80, 1, metadata, mediaOf(200)));
    put(QStringLiteral("v2_unlock"), QStringLiteral("flip"),
        unlockInput(15, 0x11, 300, metadata, mediaOf(100)));
    put(QStringLiteral("v2_unlock"), QStringLiteral("empty_media"), unlockInput(3, 0, 0, "{}", {}));
}

void channel() {
    using namespace qvn::toolkit;
    const QByteArray call = StandardMethodCodec::encodeMethodCall(
        {QStringLiteral("openProofPath"), QStringLiteral("/tmp/a.qvnproof")});
    const QByteArray mapCall = StandardMethodCodec::encodeMethodCall(
        {QStringLiteral("chooseSavePath"),
         TextMap{{"suggestedName", "clip.mp4"}, {"mime", "video/mp4"}}});
    const QByteArray none =
        StandardMethodCodec::encodeMethodCall({QStringLiteral("pendingOpenPath"), {}});
    put(QStringLiteral("method_codec"), QStringLiteral("call"), QByteArray(1, '\0') + call);
    put(QStringLiteral("method_codec"), QStringLiteral("call_map"), QByteArray(1, '\0') + mapCall);
    put(QStringLiteral("method_codec"), QStringLiteral("call_none"), QByteArray(1, '\0') + none);
    const auto value = StandardMethodCodec::encodeEnvelope(
        MethodResult::fromValue(MethodValue(QStringLiteral("/tmp/x"))));
    const auto error = StandardMethodCodec::encodeEnvelope(MethodResult::fromError(
        QStringLiteral("E"), QStringLiteral("message"), MethodValue(TextMap{{"k", "v"}})));
    put(QStringLiteral("method_codec"), QStringLiteral("reply_value"),
        QByteArray(1, '\1') + value.value_or(QByteArray()));
    put(QStringLiteral("method_codec"), QStringLiteral("reply_error"),
        QByteArray(1, '\1') + error.value_or(QByteArray()));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_generator <dir>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    packages();
    records();
    unlocks();
    channel();
    return 0;
}
