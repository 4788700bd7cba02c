/*
 * Turns method calls and reply envelopes into bytes and back. Writer and Reader each wrap a
 * QDataStream over a QByteArray with the same pinned version, and the four codec functions drive
 * them in a fixed order: the method text then the argument value, or a tag byte then a value or
 * the error fields. Decoding must read fields in exactly the order encoding wrote them. Reader
 * throws CodecError on any stream failure, unknown tag, invalid UTF-8, duplicate key or count
 * larger than the bytes left, and finish() rejects leftover bytes. A not-implemented result maps
 * to no byte array at all.
 */
#include "toolkit/standard_method_codec.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringDecoder>

#include <limits>

namespace qvn::toolkit {

namespace {

// Both sides pin the same stream version, so the integer layout does not depend on the Qt version
// each side runs.
constexpr auto streamVersion = QDataStream::Qt_6_4;

enum ValueTag : quint8 { noneTag = 0, textTag = 1, mapTag = 2, listTag = 3 };
enum EnvelopeTag : quint8 { successTag = 0, errorTag = 1 };

// The smallest encoded map entry is two empty texts, a list item one.
constexpr qint64 minimumMapEntryBytes = 2 * sizeof(quint32);
// A count check divides by these sizes: with 20 bytes left, a map may claim at most 2 entries and
// a list at most 5 items.
constexpr qint64 minimumListItemBytes = sizeof(quint32);

class Writer {
public:
    explicit Writer(QByteArray *out) : m_stream(out, QIODevice::WriteOnly) {
        m_stream.setVersion(streamVersion);
    }

    void byte(quint8 value) { m_stream << value; }

    void text(const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        // The prefix counts UTF-8 bytes, not QString's UTF-16 units: "é" is one unit but two
        // bytes.
        m_stream << count(utf8.size());
        m_stream.writeRawData(utf8.constData(), static_cast<int>(utf8.size()));
    }

    void value(const MethodValue &value) {
        // The accessors are tried as text, then map, then list; a value holding none of them
        // writes the bare none tag.
        if (const auto string = value.text()) {
            byte(textTag);
            text(*string);
        } else if (const auto entries = value.map()) {
            byte(mapTag);
            m_stream << count(entries->size());
            // QMap iterates in ascending key order, so two equal maps always encode to the same
            // bytes.
            for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
                text(it.key());
                text(it.value());
            }
        } else if (const auto items = value.list()) {
            byte(listTag);
            m_stream << count(items->size());
            for (const QString &item : *items)
                text(item);
        } else {
            byte(noneTag);
        }
    }

private:
    static quint32 count(qsizetype size) {
        // Refusing before the cast keeps a size above 4294967295 from wrapping to a smaller count
        // that would no longer match the bytes that follow.
        if (size < 0 || quint64(size) > std::numeric_limits<quint32>::max())
            throw CodecError("value too large to encode");
        return static_cast<quint32>(size);
    }

    QDataStream m_stream;
};

class Reader {
public:
    explicit Reader(const QByteArray &bytes) : m_stream(bytes) {
        m_stream.setVersion(streamVersion);
    }

    quint8 byte() {
        quint8 value = 0;
        m_stream >> value;
        check();
        return value;
    }

    QString text() {
        // Each counted byte needs one byte of input, so an oversized length throws here, before
        // the buffer below is allocated.
        const quint32 size = count(1);
        QByteArray utf8(size, Qt::Uninitialized);
        // readRawData returns fewer bytes than asked when the input ends early.
        if (m_stream.readRawData(utf8.data(), int(size)) != int(size))
            throw CodecError("truncated text");
        // Strict UTF-8: anything that does not survive the way back (replaced
        // or cut sequences) is refused. An initial byte order mark is text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder.decode(utf8);
        // hasError catches malformed sequences; comparing the re-encoded bytes with the input
        // refuses any text whose bytes were not all kept unchanged by decoding.
        if (decoder.hasError() || text.toUtf8() != utf8)
            throw CodecError("text is not valid UTF-8");
        return text;
    }

    MethodValue value() {
        // byte() itself throws if the input ends before the tag.
        switch (byte()) {
        case noneTag:
            return {};
        case textTag:
            return text();
        case mapTag:
            return map();
        case listTag:
            return list();
        default:
            throw CodecError("unknown value tag");
        }
    }

    // Both decoders call this last, after the whole message has been read.
    void finish() const {
        if (remaining() != 0)
            throw CodecError("trailing bytes after the message");
    }

private:
    TextMap map() {
        const quint32 entries = count(minimumMapEntryBytes);
        TextMap map;
        for (quint32 i = 0; i < entries; ++i) {
            QString key = text();
            // QMap::insert would silently overwrite the earlier value, so a repeated key is
            // refused before inserting.
            if (map.contains(key))
                throw CodecError("duplicate map key");
            map.insert(key, text());
        }
        return map;
    }

    TextList list() {
        const quint32 items = count(minimumListItemBytes);
        TextList list;
        // The reserve is bounded: count already held items to at most a quarter of the remaining
        // bytes.
        list.reserve(items);
        for (quint32 i = 0; i < items; ++i)
            list.append(text());
        return list;
    }

    // Reads a count of items that take at least `itemBytes` each and refuses
    // one that the remaining bytes cannot hold.
    quint32 count(qint64 itemBytes) {
        quint32 value = 0;
        m_stream >> value;
        check();
        // Dividing the remaining bytes instead of multiplying the count cannot overflow: with 10
        // bytes left and 8 per entry, 10 / 8 = 1, so a count of 2 throws.
        if (qint64(value) > remaining() / itemBytes)
            throw CodecError("count exceeds the remaining bytes");
        return value;
    }

    // A short read leaves the stream in a non-Ok status instead of throwing, so every primitive
    // read is followed by this check.
    void check() const {
        if (m_stream.status() != QDataStream::Ok)
            throw CodecError("truncated message");
    }

    // Bytes left unread in the buffer the stream reads from; the count and finish checks both rely
    // on it.
    qint64 remaining() const { return m_stream.device()->bytesAvailable(); }

    QDataStream m_stream;
};

} // namespace

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call) {
    QByteArray bytes;
    Writer writer(&bytes);
    writer.text(call.method);
    writer.value(call.argument);
    return bytes;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray &bytes) {
    Reader reader(bytes);
    MethodCall call;
    call.method = reader.text();
    call.argument = reader.value();
    reader.finish();
    return call;
}

std::optional<QByteArray> StandardMethodCodec::encodeEnvelope(const MethodResult &result) {
    // Returning nullopt instead of an empty array matters: decodeEnvelope reads a present but
    // empty reply as a truncated message, not as not-implemented.
    if (result.isNotImplemented())
        return std::nullopt;
    QByteArray bytes;
    Writer writer(&bytes);
    if (result.isValue()) {
        writer.byte(successTag);
        writer.value(result.value());
    } else {
        // Error replies write the code, the message and then the details value, the order
        // decodeEnvelope reads them back.
        const MethodError error = result.error();
        writer.byte(errorTag);
        writer.text(error.code);
        writer.text(error.message);
        writer.value(error.details);
    }
    return bytes;
}

MethodResult StandardMethodCodec::decodeEnvelope(const std::optional<QByteArray> &reply) {
    if (!reply)
        return MethodResult::notImplemented();
    Reader reader(*reply);
    // Every branch that does not throw overwrites this default result.
    MethodResult result;
    switch (reader.byte()) {
    case successTag:
        result = MethodResult::fromValue(reader.value());
        break;
    case errorTag: {
        MethodError error;
        error.code = reader.text();
        error.message = reader.text();
        error.details = reader.value();
        result = MethodResult::fromError(std::move(error));
        break;
    }
    default:
        throw CodecError("unknown reply tag");
    }
    // Checked after the switch, so bytes trailing an otherwise well-formed reply still fail.
    reader.finish();
    return result;
}

} // namespace qvn::toolkit
