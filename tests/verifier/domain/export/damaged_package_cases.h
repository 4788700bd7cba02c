/*
 * Builds the damaged-package table. damageCases seals one valid version-1 package and one valid
 * version-2 package, then each add helper appends named byte arrays derived from them to a shared
 * list. The offsets follow the layout that metaLengthOf reads: a 14-byte header whose four bytes
 * at offset 10 hold the big-endian meta length, then the meta JSON, then the body. Cases that
 * rebuild a container or reseal with options reuse the valid bodies or the fixture's sealing
 * helpers. mayUnlock marks the rows where the damage may leave a package that still unlocks.
 */
#pragma once

// The damage the damaged package tests apply to a valid package: cuts, flipped
// bits, declared lengths, deep nesting, long texts, and values of the wrong type.

#include "damaged_package_fixture.h"

#include "support/package_writer.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace qvn::test {

// One table row: name becomes the QTest row tag and bytes is the whole package file.
struct DamageCase {
    QString name;
    QByteArray bytes;
    // Cases given only a name and bytes keep false, so they must end in a documented failure.
    bool mayUnlock = false; // damage that leaves a meaningful package may unlock
};

// Nests depth objects around the value 1. For example, depth 2 gives {"a":{"a":1}}, so the text is
// 6 * depth + 1 bytes long.
inline QByteArray nestedObject(int depth) {
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "{\"a\":";
    return text + "1" + QByteArray(depth, '}');
}

// Sets `path` (dot-separated keys) inside `object` to `value`.
inline QJsonObject withPath(QJsonObject object, const QStringList &path, const QJsonValue &value) {
    // Recursion ends at the last key, which is inserted or replaced. value().toObject() returns a
    // copy, so each outer level must be reinserted on the way back out.
    if (path.size() == 1) {
        object.insert(path.first(), value);
        return object;
    }
    // A missing or non-object intermediate member becomes an empty object, so it is replaced by an
    // object that holds only the rest of the path.
    const QJsonObject inner = object.value(path.first()).toObject();
    object.insert(path.first(), withPath(inner, path.mid(1), value));
    return object;
}

inline QJsonObject metaObjectOf(const QByteArray &package) {
    // Parses the meta bytes from offset 14 as JSON; text that fails to parse or is not an object
    // yields an empty object.
    return QJsonDocument::fromJson(package.mid(14, metaLengthOf(package))).object();
}

inline void addTruncations(QList<DamageCase> &cases, const QString &tag,
                           const QByteArray &package) {
    const qsizetype metaEnd = 14 + metaLengthOf(package);
    // Takes every prefix from zero bytes up to one short of the meta's end, so each cut lands in
    // the header or in the meta text. A 300-byte meta gives 314 cases.
    for (qsizetype length = 0; length < metaEnd; ++length)
        cases.append({tag + QStringLiteral(" cut at %1").arg(length), package.left(length)});
}

inline void addBodyTruncationsV1(QList<DamageCase> &cases, const QByteArray &package) {
    const qsizetype metaEnd = 14 + metaLengthOf(package);
    // Offsets 11 to 13 and 27 to 29 straddle 12 and 28, where addFlipsV1 puts the ends of the
    // nonce and the tag; offset 0 leaves the body empty.
    for (qsizetype offset : {0, 1, 11, 12, 13, 27, 28, 29, 60}) {
        cases.append(
            {QStringLiteral("v1 body cut at %1").arg(offset), package.left(metaEnd + offset)});
    }
    cases.append({QStringLiteral("v1 body one short"), package.chopped(1)});
    cases.append({QStringLiteral("v1 trailing byte"), package + '\0'});
}

inline void addBodyTruncationsV2(QList<DamageCase> &cases, const QByteArray &package) {
    // Cuts each frame around 4, 16 and 32: the end of the length field read from the frame start,
    // the 16-byte header that addFlipsV2 uses, and the tag that follows it. The size check drops
    // any cut that would reach the end and equal the intact bytes.
    for (qsizetype start : frameStarts(package)) {
        for (qsizetype offset : {0, 1, 3, 4, 15, 16, 31, 32, 33, 60}) {
            if (start + offset < package.size())
                cases.append({QStringLiteral("v2 cut at frame %1 + %2").arg(start).arg(offset),
                              package.left(start + offset)});
        }
    }
    cases.append({QStringLiteral("v2 last byte missing"), package.chopped(1)});
    cases.append({QStringLiteral("v2 trailing byte"), package + '\0'});
}

inline void addFlips(QList<DamageCase> &cases, const QString &tag, const QByteArray &package,
                     qsizetype from, qsizetype to, qsizetype step, bool mayUnlock = false) {
    // Flips one bit every step bytes in [from, to), clamped to the package size. flipped picks bit
    // at % 8, so from 14 with step 5 flips bit 6 of byte 14, then bit 3 of byte 19.
    for (qsizetype at = from; at < qMin(to, package.size()); at += step)
        cases.append({tag + QStringLiteral(" bit at %1").arg(at), flipped(package, at), mayUnlock});
}

inline void addFlipsV1(QList<DamageCase> &cases, const QByteArray &package) {
    const qsizetype metaEnd = 14 + metaLengthOf(package);
    addFlips(cases, QStringLiteral("v1 header"), package, 0, 14, 1);
    // A version-1 meta is not bound to the body: a flip there may leave a valid package.
    addFlips(cases, QStringLiteral("v1 meta"), package, 14, metaEnd, 5, true);
    // The body ranges used here are 12 nonce bytes, then 16 tag bytes, then ciphertext sampled at
    // every seventh byte.
    addFlips(cases, QStringLiteral("v1 nonce"), package, metaEnd, metaEnd + 12, 1);
    addFlips(cases, QStringLiteral("v1 tag"), package, metaEnd + 12, metaEnd + 28, 1);
    addFlips(cases, QStringLiteral("v1 ciphertext"), package, metaEnd + 28, package.size(), 7);
}

inline void addFlipsV2(QList<DamageCase> &cases, const QByteArray &package) {
    const qsizetype metaEnd = 14 + metaLengthOf(package);
    addFlips(cases, QStringLiteral("v2 header"), package, 0, 14, 1);
    // Unlike version 1, no mayUnlock flag is passed, so every version-2 meta flip must end in
    // failure.
    addFlips(cases, QStringLiteral("v2 meta"), package, 14, metaEnd, 5);
    const QList<qsizetype> starts = frameStarts(package);
    for (qsizetype start : starts) {
        // A frame ends 32 header-and-tag bytes after its start plus the big-endian length stored
        // in its first four bytes.
        const qsizetype end = start + 32 + qFromBigEndian<quint32>(package.constData() + start);
        addFlips(cases, QStringLiteral("v2 frame header %1").arg(start), package, start, start + 16,
                 1);
        addFlips(cases, QStringLiteral("v2 tag %1").arg(start), package, start + 16, start + 32, 3);
        addFlips(cases, QStringLiteral("v2 ciphertext %1").arg(start), package, start + 32, end,
                 11);
    }
}

inline void addDeclaredLengths(QList<DamageCase> &cases, const QByteArray &v1,
                               const QByteArray &v2) {
    // Zero, one, both sides of the restorer's maxMetaLength, and the largest signed and unsigned
    // 32-bit values. Each is written at offset 10 of both packages and of a version-1 header cut
    // to its 14 bytes.
    const QList<quint32> metaLengths{0,
                                     1,
                                     quint32(ProofPackageRestorer::maxMetaLength),
                                     quint32(ProofPackageRestorer::maxMetaLength + 1),
                                     0x7fffffffu,
                                     0xffffffffu};
    for (quint32 length : metaLengths) {
        cases.append({QStringLiteral("v1 meta length %1").arg(length), withU32(v1, 10, length)});
        cases.append({QStringLiteral("v2 meta length %1").arg(length), withU32(v2, 10, length)});
        cases.append({QStringLiteral("v1 header alone, meta length %1").arg(length),
                      withU32(v1.left(14), 10, length)});
    }
    const QList<qsizetype> starts = frameStarts(v2);
    // Frame lengths on both sides of 64 KiB and 1 MiB, plus the top bit alone and all ones, each
    // written over every frame's length field.
    const QList<quint32> frameLengths{0,       1,       65536,       65537,
                                      1048576, 1048577, 0x80000000u, 0xffffffffu};
    for (qsizetype start : starts) {
        for (quint32 length : frameLengths)
            cases.append({QStringLiteral("v2 frame %1 length %2").arg(start).arg(length),
                          withU32(v2, start, length)});
    }
}

inline void addSealedEnvelopeLengths(QList<DamageCase> &cases) {
    const QByteArray media = mediaOf(200);
    // Each declared value goes big-endian into the first four envelope bytes, ahead of the 31-byte
    // JSON text and the 200 media bytes.
    for (quint32 declared : {0u, 1u, 42u, 43u, 243u, 244u, 0x7fffffffu, 0xffffffffu}) {
        test::V1SealOptions options;
        QByteArray envelope(4, '\0');
        qToBigEndian(declared, envelope.data());
        envelope += QByteArrayLiteral(R"({"title":"T","description":"D"})") + media;
        options.envelope = envelope;
        cases.append({QStringLiteral("v1 envelope metadata length %1").arg(declared),
                      validV1(options).bytes});
    }
    test::V1SealOptions shortEnvelope;
    // Two bytes are fewer than the four that the length needs.
    shortEnvelope.envelope = QByteArrayLiteral("\0\0");
    cases.append(
        {QStringLiteral("v1 envelope shorter than its length"), validV1(shortEnvelope).bytes});
}

inline void addNesting(QList<DamageCase> &cases, const test::SealedV1 &v1,
                       const test::SealedV2 &v2) {
    // Nests 100000 levels deep and places the nesting three ways: as the whole meta, as a member
    // inside the real meta, and as sealed metadata.
    const QByteArray deepArray = nested(100000);
    const QByteArray deepObject = nestedObject(100000);
    for (const QByteArray &deep : {deepArray, deepObject}) {
        const QString kind =
            deep.startsWith('[') ? QStringLiteral("array") : QStringLiteral("object");
        cases.append({QStringLiteral("v1 meta nested %1").arg(kind),
                      test::containerBytes(1, deep, v1.body)});
        cases.append({QStringLiteral("v2 meta nested %1").arg(kind),
                      test::containerBytes(2, deep, bodyOf(v2.bytes))});
        QByteArray inProof = v1.bytes.mid(14, metaLengthOf(v1.bytes));
        // Inserts the nesting as member x right after "v":1. This only takes effect when that
        // exact text appears in the version-1 meta.
        inProof.replace(QByteArrayLiteral("\"v\":1"), QByteArrayLiteral("\"v\":1,\"x\":") + deep);
        cases.append({QStringLiteral("v1 meta member nested %1").arg(kind),
                      test::containerBytes(1, inProof, v1.body)});
        test::V1SealOptions options;
        // Keeps the first and last 60000 bytes of the nesting; for the array, that is 60000 '['
        // followed by 60000 ']'. The version-2 copy below keeps 30000 from each end.
        options.metadataText = deep.left(60000) + deep.right(60000);
        cases.append(
            {QStringLiteral("v1 sealed metadata nested %1").arg(kind), validV1(options).bytes});
        test::V2SealOptions v2options = v2Options();
        v2options.sealedMetadata = deep.left(30000) + deep.right(30000);
        cases.append(
            {QStringLiteral("v2 sealed metadata nested %1").arg(kind), validV2(v2options).bytes});
    }
}

inline void addLongTexts(QList<DamageCase> &cases, const test::SealedV1 &v1,
                         const test::SealedV2 &v2) {
    // 10000 copies of U+00E9, which takes two bytes in UTF-8, so each text is 20000 bytes once
    // encoded.
    const QString longText(10000, QChar(u'\u00e9'));
    const QJsonObject meta1 = metaObjectOf(v1.bytes);
    const QJsonObject meta2 = metaObjectOf(v2.bytes);
    const QList<QStringList> paths{{"cipher"},
                                   {"kdf", "alg"},
                                   {"kdf", "salt_b64"},
                                   {"media", "mime"},
                                   {"media", "sha256"},
                                   {"proof", "manifest_hash"},
                                   {"proof", "owner_signature"},
                                   {"proof", "manifest", "captured_at"},
                                   {"proof", "manifest", "owner_address"},
                                   {"chunking", "nonce"}};
    for (const QStringList &path : paths) {
        const QString name = path.join(u'.');
        cases.append({QStringLiteral("v1 long %1").arg(name),
                      test::containerBytes(1, withPath(meta1, path, longText), v1.body), true});
        cases.append({QStringLiteral("v2 long %1").arg(name),
                      test::containerBytes(2, withPath(meta2, path, longText), bodyOf(v2.bytes))});
    }
    test::V1SealOptions options;
    options.title = longText;
    options.description = longText;
    cases.append({QStringLiteral("v1 long sealed title"), validV1(options).bytes, true});
    test::V2SealOptions v2options = v2Options();
    // The version-2 sealed metadata carries the long text as both title and download_name, in
    // compact JSON.
    v2options.sealedMetadata =
        QJsonDocument(QJsonObject{{"title", longText}, {"download_name", longText}})
            .toJson(QJsonDocument::Compact);
    cases.append({QStringLiteral("v2 long sealed title"), validV2(v2options).bytes, true});
}

inline void addWrongTypes(QList<DamageCase> &cases, const test::SealedV1 &v1,
                          const test::SealedV2 &v2) {
    const QList<QStringList> paths{{"v"},
                                   {"cipher"},
                                   {"kdf"},
                                   {"kdf", "alg"},
                                   {"kdf", "iterations"},
                                   {"kdf", "salt_b64"},
                                   {"media"},
                                   {"media", "len"},
                                   {"media", "mime"},
                                   {"media", "sha256"},
                                   {"proof"},
                                   {"proof", "manifest"},
                                   {"proof", "manifest_hash"},
                                   {"proof", "owner_signature"},
                                   {"proof", "manifest", "media_sha256"},
                                   {"proof", "manifest", "media_length"},
                                   {"chunking"},
                                   {"chunking", "chunks"},
                                   {"chunking", "plain_chunk_bytes"},
                                   {"chunking", "nonce"},
                                   {"chunking", "aad"}};
    // The values are null, a boolean, a negative number, a huge double, 2^53+1 (not exact as a
    // double), 2^32-1, a numeric string, an array and an object.
    const QList<QJsonValue> values{QJsonValue::Null,
                                   true,
                                   -1,
                                   1e300,
                                   9007199254740993.0,
                                   4294967295.0,
                                   QStringLiteral("1"),
                                   QJsonArray{1},
                                   QJsonObject{{"a", 1}}};
    const QJsonObject meta1 = metaObjectOf(v1.bytes);
    const QJsonObject meta2 = metaObjectOf(v2.bytes);
    for (const QStringList &path : paths) {
        for (int i = 0; i < values.size(); ++i) {
            // A huge iteration count is a valid (if endless) key derivation, left to cancelling.
            if (path.last() == QStringLiteral("iterations") && values[i].isDouble() &&
                values[i].toDouble() > 1e6)
                continue;
            // Rows are named by value index, so for example "kdf.alg as value 3" holds 1e300.
            const QString name = QStringLiteral("%1 as value %2").arg(path.join(u'.')).arg(i);
            cases.append({QStringLiteral("v1 ") + name,
                          test::containerBytes(1, withPath(meta1, path, values[i]), v1.body),
                          true});
            cases.append(
                {QStringLiteral("v2 ") + name,
                 test::containerBytes(2, withPath(meta2, path, values[i]), bodyOf(v2.bytes))});
        }
    }
}

// Metas and sealed metadata that are JSON of the wrong kind, or no JSON.
inline void addWrongTexts(QList<DamageCase> &cases, const test::SealedV1 &v1,
                          const test::SealedV2 &v2) {
    // Each text replaces the whole meta: JSON that is not an object, an empty object, or no text
    // at all.
    for (const QByteArray &text :
         {QByteArrayLiteral("[]"), QByteArrayLiteral("1"), QByteArrayLiteral("null"),
          QByteArrayLiteral("\"meta\""), QByteArrayLiteral("{}"), QByteArrayLiteral("")}) {
        cases.append({QStringLiteral("v1 meta text %1").arg(QString::fromLatin1(text)),
                      test::containerBytes(1, text, v1.body)});
        cases.append({QStringLiteral("v2 meta text %1").arg(QString::fromLatin1(text)),
                      test::containerBytes(2, text, bodyOf(v2.bytes))});
    }
    test::V2SealOptions options = v2Options();
    // Sealed metadata that is an array, a number, an object with a wrong-typed title or
    // download_name, or two bytes that are not valid UTF-8.
    for (const QByteArray &text :
         {QByteArrayLiteral("[]"), QByteArrayLiteral("7"), QByteArrayLiteral("{\"title\":7}"),
          QByteArrayLiteral("{\"download_name\":[]}"), QByteArrayLiteral("\xff\xfe")}) {
        options.sealedMetadata = text;
        // Rows are named by the hex of the text, so the invalid UTF-8 bytes still give a readable
        // tag.
        cases.append(
            {QStringLiteral("v2 sealed metadata %1").arg(QString::fromLatin1(text.toHex())),
             validV2(options).bytes, true});
        test::V1SealOptions v1options;
        v1options.metadataText = text;
        cases.append(
            {QStringLiteral("v1 sealed metadata %1").arg(QString::fromLatin1(text.toHex())),
             validV1(v1options).bytes, true});
    }
}

// Both packages are sealed once and shared by the helpers. The intact rows lead the list with
// mayUnlock set, and the helpers append in a fixed order, so row names stay the same from run to
// run.
inline QList<DamageCase> damageCases() {
    const test::SealedV1 v1 = validV1();
    const test::SealedV2 v2 = validV2();
    QList<DamageCase> cases{{QStringLiteral("v1 intact"), v1.bytes, true},
                            {QStringLiteral("v2 intact"), v2.bytes, true}};
    addTruncations(cases, QStringLiteral("v1"), v1.bytes);
    addTruncations(cases, QStringLiteral("v2"), v2.bytes);
    addBodyTruncationsV1(cases, v1.bytes);
    addBodyTruncationsV2(cases, v2.bytes);
    addFlipsV1(cases, v1.bytes);
    addFlipsV2(cases, v2.bytes);
    addDeclaredLengths(cases, v1.bytes, v2.bytes);
    addSealedEnvelopeLengths(cases);
    addNesting(cases, v1, v2);
    addLongTexts(cases, v1, v2);
    addWrongTypes(cases, v1, v2);
    addWrongTexts(cases, v1, v2);
    return cases;
}

} // namespace qvn::test
