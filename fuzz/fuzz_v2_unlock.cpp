// Version-2 unlock from bytes with a fixed key. The input is read as plaintext
// parts and sealed with that key into a structurally valid package, which is
// then damaged as the input's first bytes say, so that the fuzzer reaches the
// frame and sealed-metadata code past chunk 0 as well as the format checks.
//
// Input: [plain chunk size][damage][position u16][metadata length k]
//        [k bytes of sealed metadata][media]

#include "fuzz_support.h"
#include "support/v2_package_sealer.h"
#include "verifier/domain/export/proof_v2_codec.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

constexpr qsizetype maxMedia = 4096;

struct Plan {
    qvn::test::V2SealOptions options;
    quint8 damage = 0;
    quint16 position = 0;
    QByteArray media;
};

Plan planOf(const uint8_t *data, size_t size) {
    Plan plan;
    plan.options.plainChunkBytes = 1 + data[0] % 64;
    plan.damage = data[1];
    plan.position = qFromBigEndian<quint16>(data + 2);
    const qsizetype metaLength = qMin<qsizetype>(data[4], qsizetype(size) - 5);
    plan.options.sealedMetadata = qvn::fuzz::bytesOf(data + 5, size_t(metaLength));
    plan.media =
        qvn::fuzz::bytesOf(data + 5 + metaLength, size - 5 - size_t(metaLength)).left(maxMedia);
    switch (plan.damage % 16) {
    case 8:
        plan.options.mediaSha256 = QString(64, u'0');
        break;
    case 9:
        plan.options.nonCanonicalMeta = true;
        break;
    case 10:
        plan.options.trailingBytes = QByteArrayLiteral("\x00");
        break;
    case 11:
        plan.options.swapFrames = {plan.position % 4, (plan.position / 4) % 4};
        break;
    default:
        break;
    }
    return plan;
}

// Damage to the sealed bytes: none for most selectors, so that deep paths stay common.
void damageBytes(QByteArray &bytes, quint8 damage, quint16 position) {
    if (bytes.isEmpty())
        return;
    const qsizetype at = position % bytes.size();
    switch (damage % 16) {
    case 1:
        bytes[at] = char(bytes[at] ^ (1 << (damage >> 4) % 8));
        break;
    case 2:
        bytes.truncate(at);
        break;
    case 3:
        if (at + 4 <= bytes.size())
            qToBigEndian<quint32>(0xffffffffu - (damage >> 4), bytes.data() + at);
        break;
    case 4:
        bytes.insert(at, char(damage));
        break;
    case 5:
        bytes.remove(at, 1);
        break;
    default:
        break;
    }
}

const QByteArray &fixedKey() {
    static const QByteArray key = qvn::test::deriveV2Key(qvn::test::V2SealOptions{});
    return key;
}

const QString &outputDir() {
    static QTemporaryDir dir;
    static const QString path = dir.path();
    return path;
}

bool dirIsEmpty() {
    return QDir(outputDir())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .isEmpty();
}

} // namespace

QVN_FUZZ_TARGET(v2_unlock) {
    if (size < 5)
        return 0;
    const Plan plan = planOf(data, size);
    QByteArray bytes = qvn::test::sealV2(plan.media, plan.options).bytes;
    damageBytes(bytes, plan.damage, plan.position);
    const bool toFile = (plan.damage & 0x80) != 0 && (plan.position & 1) != 0;
    const QString output = QDir(outputDir()).filePath(QStringLiteral("verified.bin"));
    bool unlocked = false;
    qvn::fuzz::expectDocumented([&] {
        const qvn::ProofV2Unlock result = qvn::ProofV2Codec::unlock(
            fixedKey(), toFile ? std::optional<QString>(output) : std::nullopt, bytes,
            std::nullopt);
        unlocked = true;
        if (!toFile && result.mediaBytes != plan.media && plan.damage % 16 == 0)
            qvn::fuzz::violated("an intact package unlocked to other media");
    });
    if (toFile) {
        if (unlocked)
            QFile::remove(output);
        if (!dirIsEmpty())
            qvn::fuzz::violated("an unlock left a file behind");
    }
    return 0;
}
