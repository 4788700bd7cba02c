/*
 * Encodes a list of absolute file paths into one message and decodes it back, telling a complete
 * message from one cut short or malformed. The message is four magic bytes, a big-endian 32-bit
 * count, then for each path a big-endian 32-bit byte length followed by its UTF-8 bytes.
 */
#include "forwarded_paths.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace qvn::host {

namespace {

constexpr char magic[] = "QVNF";
constexpr qsizetype magicBytes = 4;

void appendU32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 u32At(const QByteArray &bytes, qsizetype offset) {
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// A path as received: strict UTF-8, absolute, no NUL.
std::optional<QString> pathFrom(QByteArrayView utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder(utf8);
    if (decoder.hasError() || !ForwardedPaths::isForwardable(path))
        return std::nullopt;
    return path;
}

} // namespace

bool ForwardedPaths::isForwardable(const QString &path) {
    return path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0)) &&
           path.toUtf8().size() <= maxPathBytes;
}

QByteArray ForwardedPaths::encode(const QStringList &paths) {
    QList<QByteArray> kept;
    for (const QString &path : paths) {
        // Paths that cannot be forwarded are dropped silently, and only the first maxPaths
        // acceptable ones are kept, so the count written always matches the entries that follow.
        if (kept.size() < maxPaths && isForwardable(path))
            kept.append(path.toUtf8());
    }
    QByteArray out(magic, magicBytes);
    appendU32(out, quint32(kept.size()));
    for (const QByteArray &path : kept) {
        appendU32(out, quint32(path.size()));
        out.append(path);
    }
    return out;
}

ForwardedPaths::Decoded ForwardedPaths::decode(const QByteArray &bytes) {
    using enum Status;
    // Only as many magic bytes as have arrived are compared, so the first two magic bytes alone
    // still count as incomplete, while any wrong byte is malformed at once.
    const qsizetype head = std::min(bytes.size(), magicBytes);
    if (bytes.left(head) != QByteArray(magic, head) || bytes.size() > maxMessageBytes)
        return {malformed, {}};
    if (bytes.size() < magicBytes + 4)
        return {incomplete, {}};
    const quint32 count = u32At(bytes, magicBytes);
    if (count > quint32(maxPaths))
        return {malformed, {}};
    Decoded decoded;
    qsizetype offset = magicBytes + 4;
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - offset < 4)
            return {incomplete, {}};
        const quint32 length = u32At(bytes, offset);
        offset += 4;
        if (length == 0 || length > quint32(maxPathBytes))
            return {malformed, {}};
        if (bytes.size() - offset < qsizetype(length))
            return {incomplete, {}};
        const std::optional<QString> path = pathFrom(QByteArrayView(bytes).sliced(offset, length));
        if (!path)
            return {malformed, {}};
        decoded.paths.append(*path);
        offset += length;
    }
    // Bytes left over after the last path make the whole message malformed rather than being
    // ignored.
    if (offset != bytes.size())
        return {malformed, {}};
    decoded.status = complete;
    return decoded;
}

} // namespace qvn::host
