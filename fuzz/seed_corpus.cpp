// The harnesses' starting corpus, sealed with the test-support writers. The
// seed generator writes it to disk for libFuzzer; the regression test replays it.

#include "seed_corpus.h"

#include "support/heif_fixtures.h"
#include "support/media_fixtures.h"
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"
#include "toolkit/standard_method_codec.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace qvn {
namespace {

// Appends in call order, so the corpus lists seeds in the order the group functions run; a
// repeated harness and name pair is not checked here and is appended again.
void put(QList<fuzz::Seed> &out, const QString &harness, const QString &name,
         const QByteArray &bytes) {
    out.append({harness, name, bytes});
}

// Fills the media with a fixed pattern, byte i = (i*31+7) & 0xff: i=0 gives 7, i=1 gives 38, i=9
// gives 286 & 0xff = 30. The same length gives the same bytes on every run, so the seeds do not
// change between generations.
QByteArray mediaOf(qsizetype length) {
    QByteArray media(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        media[i] = char((i * 31 + 7) & 0xff);
    return media;
}

// The fingerprint is the lowercase hex of the SHA-256 of exactly these bytes, handed on with their
// length and the given MIME type, so the signed record names this media and no other.
QJsonObject recordFor(const QByteArray &media, const QString &mime) {
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(media, QCryptographicHash::Sha256).toHex());
    return test::signedProofRecord(sha, media.size(), mime);
}

// Serialises without whitespace, so each JSON seed is as short as the object allows.
QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Seals one 300-byte media as both a v1 and a v2 package, each with a record over that media. Both
// are fed to the container and preview harnesses. The v1 inner envelope and hand-written envelopes
// go to sealed_inner.
void packages(QList<fuzz::Seed> &out) {
    const QByteArray media = mediaOf(300);
    test::V1SealOptions v1;
    // The record takes the options' default MIME type before sealing, so the record and the sealer
    // are given the same type.
    v1.proof = recordFor(media, v1.mime);
    const test::SealedV1 sealedV1 = test::sealV1(media, v1);
    test::V2SealOptions v2;
    // The v2 package is sealed with plainChunkBytes set to 100, against the 300 bytes of media.
    v2.plainChunkBytes = 100;
    v2.proof = recordFor(media, v2.mime);
    const test::SealedV2 sealedV2 = test::sealV2(media, v2);
    // Empty media with default options and no record set.
    const QByteArray plainV2 = test::sealV2(QByteArray(), test::V2SealOptions{}).bytes;
    // The same five inputs are seeded into both harnesses, so each starts from identical packages.
    for (const QString &harness : {QStringLiteral("container"), QStringLiteral("preview")}) {
        put(out, harness, QStringLiteral("v1"), sealedV1.bytes);
        put(out, harness, QStringLiteral("v2"), sealedV2.bytes);
        put(out, harness, QStringLiteral("v2_empty"), plainV2);
        put(out, harness, QStringLiteral("v1_no_record"),
            test::containerBytes(1, test::sampleMeta()));
        put(out, harness, QStringLiteral("header"), test::headerBytes("QVNPROOF", 1, 2));
    }
    // The envelope of the sealed v1 package, as sealV1 returned it.
    put(out, QStringLiteral("sealed_inner"), QStringLiteral("envelope"), sealedV1.envelope);
    put(out, QStringLiteral("sealed_inner"), QStringLiteral("gps"),
        test::v1Envelope(
            R"({"title":"T","description":"D","gps_latitude":"1.5","gps_longitude":"-2"})",
            "media"));
    // An empty metadata object with empty media.
    put(out, QStringLiteral("sealed_inner"), QStringLiteral("empty"), test::v1Envelope("{}", {}));
    // Another writer's escapes of a string cut inside an emoji: lone halves.
    put(out, QStringLiteral("sealed_inner"), QStringLiteral("lone_surrogates"),
        test::v1Envelope(R"({"title":"cut \ud83d","description":"\udc00 \ude00\ud83d"})", "media"));
}

// Builds a minimal signed record and a fuller copy with chain and anchoring fields. Each is seeded
// into both proof_record and canonical_json, along with the sample record. Further canonical_json
// seeds cover lone surrogates, metadata and every JSON value kind.
void records(QList<fuzz::Seed> &out) {
    const QByteArray media = mediaOf(40);
    const QJsonObject record = recordFor(media, QStringLiteral("image/jpeg"));
    QJsonObject full = record;
    full.insert(QStringLiteral("chain"), QStringLiteral("polygon"));
    full.insert(QStringLiteral("chain_id"), 137);
    // Sixty-four repeated characters, the length of a 32-byte hash written in hex.
    full.insert(QStringLiteral("chain_tx_hash"), QString(64, u'a'));
    full.insert(QStringLiteral("contract_address"),
                QStringLiteral("0x5A0b54D5dc17e0AadC383d2db43B0a0D3E029c4c"));
    full.insert(QStringLiteral("lower_bound"), QJsonObject{{"block", 1},
                                                           {"block_hash", QString(64, u'b')},
                                                           {"time", "2024-01-01T00:00:00Z"}});
    for (const QString &harness :
         {QStringLiteral("proof_record"), QStringLiteral("canonical_json")}) {
        put(out, harness, QStringLiteral("record"), compact(record));
        put(out, harness, QStringLiteral("record_full"), compact(full));
        put(out, harness, QStringLiteral("sample"), compact(test::sampleProofRecord()));
    }
    // A manifest text holding a lone surrogate, as JavaScript writes it.
    QJsonObject manifest = record.value(QStringLiteral("manifest")).toObject();
    // QChar(0xDC00) is a low surrogate with no high half before it, so the text ends in an
    // unpaired UTF-16 unit.
    manifest.insert(QStringLiteral("device_key_class"), QStringLiteral("software") + QChar(0xDC00));
    QJsonObject lone = record;
    lone.insert(QStringLiteral("manifest"), manifest);
    for (const QString &harness :
         {QStringLiteral("proof_record"), QStringLiteral("canonical_json")})
        put(out, harness, QStringLiteral("record_lone_surrogate"), compact(lone));
    // In order: a lone low key, a lone high, a valid pair between letters, a pair in reversed
    // order (two lone halves) and a valid pair.
    put(out, QStringLiteral("canonical_json"), QStringLiteral("lone_surrogates"),
        R"({"\udc00":["\ud800","a\udbff\udfffb","\ude00\ud83d","\ud83d\ude00"]})");
    put(out, QStringLiteral("canonical_json"), QStringLiteral("meta"),
        compact(test::sampleMeta(test::SampleMeta().chunked(64))));
    // 9007199254740991 is 2^53−1, the largest integer a double holds exactly. 1.0 is a float with
    // no fraction. The keys "b" before "a" are out of sorted order. The string holds NUL, a lone
    // surrogate and every short escape.
    put(out, QStringLiteral("canonical_json"), QStringLiteral("values"),
        R"([null,true,false,0,-1,9007199254740991,"\u0000\ud800\"\\\/\b\f\n\r\t",{"b":null,"a":[1.0,{}]}])");
}

// [plain chunk size][damage][position u16][metadata length][metadata][media]
QByteArray unlockInput(quint8 chunk, quint8 damage, quint16 position, const QByteArray &metadata,
                       const QByteArray &media) {
    // Four fixed bytes: chunk, damage, then the position big-endian (300 becomes 0x01 0x2C). The
    // metadata length is one byte, so the metadata must stay under 256 bytes. The seeds below use
    // at most 82.
    QByteArray input(4, '\0');
    input[0] = char(chunk);
    input[1] = char(damage);
    qToBigEndian(position, input.data() + 2);
    return input + char(metadata.size()) + metadata + media;
}

// Each seed varies the chunk byte, damage byte, position and media length against the same
// metadata, with one seed of empty metadata and media.
void unlocks(QList<fuzz::Seed> &out) {
    const QByteArray metadata =
        R"({"title":"Clip","download_name":"clip.mp4","gps_latitude":"1","gps_longitude":"2"})";
    put(out, QStringLiteral("v2_unlock"), QStringLiteral("valid"),
        unlockInput(15, 0, 0, metadata, mediaOf(100)));
    put(out, QStringLiteral("v2_unlock"), QStringLiteral("to_file"),
        unlockInput(31, 0x80, 1, metadata, mediaOf(200)));
    put(out, QStringLiteral("v2_unlock"), QStringLiteral("flip"),
        unlockInput(15, 0x11, 300, metadata, mediaOf(100)));
    put(out, QStringLiteral("v2_unlock"), QStringLiteral("empty_media"),
        unlockInput(3, 0, 0, "{}", {}));
}

// Each method_codec seed starts with one selector byte, 0 before an encoded method call and 1
// before an encoded reply envelope. Calls with a string, a text map and no argument are covered.
void channel(QList<fuzz::Seed> &out) {
    using namespace qvn::toolkit;
    const QByteArray call = StandardMethodCodec::encodeMethodCall(
        {QStringLiteral("openProofPath"), QStringLiteral("/tmp/a.qvnproof")});
    const QByteArray mapCall = StandardMethodCodec::encodeMethodCall(
        {QStringLiteral("chooseSavePath"),
         TextMap{{"suggestedName", "clip.mp4"}, {"mime", "video/mp4"}}});
    const QByteArray none =
        StandardMethodCodec::encodeMethodCall({QStringLiteral("pendingOpenPath"), {}});
    put(out, QStringLiteral("method_codec"), QStringLiteral("call"), QByteArray(1, '\0') + call);
    put(out, QStringLiteral("method_codec"), QStringLiteral("call_map"),
        QByteArray(1, '\0') + mapCall);
    put(out, QStringLiteral("method_codec"), QStringLiteral("call_none"),
        QByteArray(1, '\0') + none);
    // encodeEnvelope returns an optional; if it is empty, value_or leaves the seed as the selector
    // byte alone.
    const auto value = StandardMethodCodec::encodeEnvelope(
        MethodResult::fromValue(MethodValue(QStringLiteral("/tmp/x"))));
    const auto error = StandardMethodCodec::encodeEnvelope(MethodResult::fromError(
        QStringLiteral("E"), QStringLiteral("message"), MethodValue(TextMap{{"k", "v"}})));
    put(out, QStringLiteral("method_codec"), QStringLiteral("reply_value"),
        QByteArray(1, '\1') + value.value_or(QByteArray()));
    put(out, QStringLiteral("method_codec"), QStringLiteral("reply_error"),
        QByteArray(1, '\1') + error.value_or(QByteArray()));
}

// HEIC pictures from libheif's encoder: plain, turned, with alpha. None where
// libheif here cannot encode HEVC.
void pictures(QList<fuzz::Seed> &out) {
    // Without an HEVC encoder the heif harness gets no seeds at all, so the corpus size depends on
    // the platform's libheif.
    if (!test::canEncodeHeic())
        return;
    // All three pictures are 64 by 48.
    const QSize size(64, 48);
    put(out, QStringLiteral("heif"), QStringLiteral("plain"),
        test::heicBytes(test::quadrantPicture(size)));
    put(out, QStringLiteral("heif"), QStringLiteral("turned"),
        test::heicBytes(test::quadrantPicture(size), 6));
    put(out, QStringLiteral("heif"), QStringLiteral("alpha"),
        test::heicBytes(test::quadrantPicture(size, true)));
}

// Media files for the media facts reader, and answers of it.
void media(QList<fuzz::Seed> &out) {
    // Camera fields written as EXIF into a 16 by 16 JPEG; the negative longitude puts a west
    // reference in the seed.
    test::ExifFields camera;
    camera.make = QStringLiteral("Acme");
    camera.model = QStringLiteral("Harbour 7");
    camera.dateTimeOriginal = QStringLiteral("2024:03:05 08:08:09");
    camera.offsetTimeOriginal = QStringLiteral("+01:00");
    camera.latitude = 48.85837;
    camera.longitude = -2.294481;
    camera.orientation = 6;
    put(out, QStringLiteral("media_facts"), QStringLiteral("jpeg_exif"),
        test::jpegWithExif(camera, 16, 16));
    put(out, QStringLiteral("media_facts"), QStringLiteral("jpeg"),
        test::pictureBytes(16, 16, "JPEG"));
    put(out, QStringLiteral("media_facts"), QStringLiteral("png"), test::pictureBytes(8, 8, "PNG"));
    put(out, QStringLiteral("media_facts"), QStringLiteral("wav"), test::wavTone(50));
    put(out, QStringLiteral("media_facts"), QStringLiteral("avi"), test::mjpegAvi(16, 16, 2));
    // The answers are JSON text fed as written. They are not generated from the media seeds above,
    // and their values need not match them.
    put(out, QStringLiteral("media_facts_answer"), QStringLiteral("photo"),
        R"({"v":1,"mediaType":"image/jpeg","facts":[)"
        R"({"key":"cameraMake","value":"Acme","source":"EXIF Make"},)"
        R"({"key":"captureTime","value":"2024-03-05T08:08:09+01:00","source":"EXIF"},)"
        R"({"key":"gpsLatitude","value":48.85837,"source":"EXIF"},)"
        R"({"key":"gpsLongitude","value":-2.294481,"source":"EXIF"},)"
        R"({"key":"pixelWidth","value":64,"source":"image header"},)"
        R"({"key":"pixelHeight","value":48,"source":"image header"},)"
        R"({"key":"orientation","value":6,"source":"EXIF Orientation"}]})");
    put(out, QStringLiteral("media_facts_answer"), QStringLiteral("video"),
        R"({"v":1,"mediaType":"video/mp4","facts":[)"
        R"({"key":"creationTime","value":"2024-03-05T07:08:09+00:00","source":"container"},)"
        R"({"key":"durationMilliseconds","value":2000,"source":"container"},)"
        R"({"key":"audioSampleRate","value":48000,"source":"stream caps"},)"
        R"({"key":"rotation","value":90,"source":"stream tag"}],"problems":["GStreamer"]})");
}

} // namespace

// Rebuilds the whole corpus on each call in a fixed group order. The seed generator and the
// regression test both call it, so both see the same list.
QList<fuzz::Seed> fuzz::seedCorpus() {
    QList<Seed> out;
    packages(out);
    records(out);
    unlocks(out);
    channel(out);
    pictures(out);
    media(out);
    return out;
}

} // namespace qvn
