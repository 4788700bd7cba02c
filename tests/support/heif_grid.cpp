/*
 * Assembles a HEIC grid file byte by byte from tiles that libheif codes one at a time. heicGrid
 * cuts the picture into tile-sized squares and codes each one as a HEIC file. codedTile walks that
 * file's box tree (meta, iprp, ipco, iloc) to lift out the hvcC box and the coded bytes. metaBox
 * then describes one hidden hvc1 item per tile, plus a primary grid item with the next id. mdat
 * carries the tiles' data followed by the grid description. All numbers are written big-endian,
 * and any parsing surprise aborts through fail.
 */
#include "support/heif_grid.h"

#include "support/byte_order.h"
#include "support/heif_fixtures.h"

#include <QList>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace qvn::test {

namespace {

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "heic grid: %s\n", what);
    std::abort();
}

using namespace qvn::test::be;

// The size counts the 8-byte header too: a 10-byte body gives size 18.
QByteArray box(const char *type, const QByteArray &body) {
    QByteArray out;
    putU32(out, quint32(8 + body.size()));
    return out + QByteArray(type, 4) + body;
}

// A full box starts its body with one 32-bit word: the version in the top byte and 24 flag bits
// below it.
QByteArray fullBox(const char *type, quint8 version, quint32 flags, const QByteArray &body) {
    QByteArray head;
    putU32(head, (quint32(version) << 24) | flags);
    return box(type, head + body);
}

// One box as found in a file: its type, where its body starts and its end.
struct Found {
    QByteArray type;
    qsizetype body = 0;
    qsizetype end = 0;
    QByteArray whole;
};

// The boxes in bytes [from, to) (32-bit sizes only: libheif writes no other
// for a small picture).
QList<Found> boxesIn(const QByteArray &bytes, qsizetype from, qsizetype to) {
    QList<Found> found;
    // Siblings are walked by their size fields, and a trailing fragment shorter than a header ends
    // the loop.
    for (qsizetype at = from; at + 8 <= to;) {
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at);
        if (size < 8 || at + size > to)
            fail("a box runs past its parent");
        // body is the offset just past the 8-byte header and end the offset after the box, both
        // from the start of bytes. whole keeps the header as well.
        found.append({bytes.mid(at + 4, 4), at + 8, at + size, bytes.mid(at, size)});
        at += size;
    }
    return found;
}

Found child(const QList<Found> &boxes, const char *type) {
    for (const Found &found : boxes) {
        if (found.type == type)
            return found;
    }
    // Aborts with the missing box type as its message.
    fail(type);
}

// Reads a big-endian number of `size` bytes and advances `at` past it. Size 0 yields 0 and leaves
// `at` unchanged, as iloc uses for absent fields.
quint64 readSized(const QByteArray &bytes, qsizetype &at, int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at++]);
    return value;
}

// The coded data of the one item of a HEIC file, from its iloc entry.
QByteArray itemData(const QByteArray &file, const Found &iloc) {
    qsizetype at = iloc.body;
    // The version is the full box's first byte, and the three flag bytes after it are skipped.
    const int version = quint8(file[at]);
    at += 4;
    const int sizes = quint8(file[at++]), more = quint8(file[at++]);
    // Field sizes are nibbles: offset and length share one byte, and base offset and, from version
    // 1, index size share the next.
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = version >= 1 ? more & 15 : 0;
    // The item count and each item id are 16 bits before version 2 and 32 bits from it.
    const quint64 items = readSized(file, at, version < 2 ? 2 : 4);
    if (items != 1)
        fail("a tile's file holds more than one item");
    at += version < 2 ? 2 : 4; // the item's id
    if (version >= 1)
        at += 2; // the construction method: 0, in the file
    at += 2;     // the data reference
    const quint64 base = readSized(file, at, baseSize);
    const quint64 extents = readSized(file, at, 2);
    QByteArray data;
    for (quint64 e = 0; e < extents; ++e) {
        at += indexSize;
        const quint64 offset = readSized(file, at, offsetSize);
        const quint64 length = readSized(file, at, lengthSize);
        // Extent offsets are added to the base offset and index the whole file. The extents are
        // joined in order.
        data += file.mid(qsizetype(base + offset), qsizetype(length));
    }
    return data;
}

// A tile coded as a picture of its own: its decoder settings and coded data.
struct CodedTile {
    QByteArray hvcC; // the whole box
    QByteArray data;
};

CodedTile codedTile(const QImage &tile) {
    // Each tile goes through the ordinary single-image encoder with orientation 1.
    const QByteArray file = heicBytes(tile);
    if (file.isEmpty())
        fail("libheif cannot encode HEVC here");
    const Found meta = child(boxesIn(file, 0, file.size()), "meta");
    // meta is a full box, so its children start 4 bytes into its body, past the version and flags.
    const QList<Found> inMeta = boxesIn(file, meta.body + 4, meta.end);
    const Found iprp = child(inMeta, "iprp");
    const Found ipco = child(boxesIn(file, iprp.body, iprp.end), "ipco");
    // hvcC is taken whole, header included, so it can be copied into the grid file's ipco
    // unchanged.
    return {child(boxesIn(file, ipco.body, ipco.end), "hvcC").whole,
            itemData(file, child(inMeta, "iloc"))};
}

// Tiles take ids 1 to count() in row order, and the grid takes the next id: 3 columns by 2 rows
// give grid id 7.
struct Layout {
    QSize size;
    int tile = 0;
    int columns = 0;
    int rows = 0;
    int count() const { return columns * rows; }
    quint16 gridId() const { return quint16(count() + 1); }
};

QByteArray gridData(const Layout &layout) {
    QByteArray grid;
    putU16(grid, 0); // version 0, 16-bit output sizes
    // Rows and columns are stored minus one in a byte each, so a grid can hold at most 256 of
    // each. The output size is stored in 16 bits.
    putU8(grid, quint8(layout.rows - 1));
    putU8(grid, quint8(layout.columns - 1));
    putU16(grid, quint16(layout.size.width()));
    putU16(grid, quint16(layout.size.height()));
    return grid;
}

QByteArray itemInfo(const Layout &layout) {
    QByteArray entries;
    putU16(entries, quint16(layout.count() + 1));
    for (int id = 1; id <= layout.gridId(); ++id) {
        QByteArray entry;
        // Each version-2 infe holds the item id, a protection index of 0, the four-character item
        // type and an empty NUL-terminated name. Flag 1 hides the tiles.
        putU16(entry, quint16(id));
        putU16(entry, 0);
        entry += id == layout.gridId() ? QByteArray("grid") : QByteArray("hvc1");
        putU8(entry, 0);                                                     // no name
        entries += fullBox("infe", 2, id == layout.gridId() ? 0 : 1, entry); // tiles hidden
    }
    return fullBox("iinf", 0, 0, entries);
}

// The tiles' data first, then the grid's, one extent each, from `dataStart`.
QByteArray itemLocations(const QList<qsizetype> &lengths, qsizetype dataStart) {
    QByteArray body;
    putU8(body, 0x44); // 4-byte offsets and lengths
    putU8(body, 0x00); // no base offset
    putU16(body, quint16(lengths.size()));
    // Offsets are absolute file positions that run on from dataStart in list order. Lengths 100
    // and 8 from 500 place the items at 500 and 600.
    qsizetype offset = dataStart;
    for (int i = 0; i < lengths.size(); ++i) {
        putU16(body, quint16(i + 1));
        putU16(body, 0); // this file
        putU16(body, 1); // one extent
        putU32(body, quint32(offset));
        putU32(body, quint32(lengths[i]));
        offset += lengths[i];
    }
    return fullBox("iloc", 0, 0, body);
}

QByteArray ispe(QSize size) {
    QByteArray body;
    putU32(body, quint32(size.width()));
    putU32(body, quint32(size.height()));
    return fullBox("ispe", 0, 0, body);
}

// The properties (each distinct hvcC, the tile size, the picture's size) and
// which item has which (1-based; the hvcC marked essential).
QByteArray itemProperties(const Layout &layout, const QList<CodedTile> &tiles) {
    QList<QByteArray> configurations;
    QByteArray associations;
    putU32(associations, quint32(layout.count() + 1));
    for (int i = 0; i < tiles.size(); ++i) {
        // Tiles with byte-identical hvcC boxes share one property, so ipco stores each distinct
        // decoder setting once.
        if (!configurations.contains(tiles[i].hvcC))
            configurations.append(tiles[i].hvcC);
        // Each tile entry is its 16-bit id, a count of 2, then two one-byte indices. 0x80 sets the
        // essential bit on the hvcC index.
        putU16(associations, quint16(i + 1));
        putU8(associations, 2);
        putU8(associations, quint8(0x80 | (configurations.indexOf(tiles[i].hvcC) + 1)));
        putU8(associations, 0); // the tile size: set below, after every hvcC
    }
    // Property indices are 7 bits. The largest index, the picture's ispe at configurations + 2,
    // must not pass 127.
    if (configurations.size() + 2 > 127)
        fail("too many distinct tile settings");
    // ipco lists every hvcC first, so the tile-size ispe gets index configurations + 1 and the
    // picture-size ispe the one after.
    const quint8 tileSize = quint8(configurations.size() + 1);
    for (int i = 0; i < tiles.size(); ++i)
        associations[4 + i * 5 + 4] = char(tileSize);
    // The grid item gets a single, non-essential association with the picture-size ispe.
    putU16(associations, layout.gridId());
    putU8(associations, 1);
    putU8(associations, quint8(tileSize + 1));
    QByteArray properties = configurations.join();
    properties += ispe(QSize(layout.tile, layout.tile)) + ispe(layout.size);
    return box("iprp", box("ipco", properties) + fullBox("ipma", 0, 0, associations));
}

QByteArray metaBox(const Layout &layout, const QList<CodedTile> &tiles,
                   const QList<qsizetype> &lengths, qsizetype dataStart) {
    QByteArray handler;
    putU32(handler, 0);
    handler += "pict";
    handler += QByteArray(13, '\0'); // reserved, and an empty name
    QByteArray primary;
    putU16(primary, layout.gridId());
    QByteArray references;
    // The dimg reference lists the tiles from the grid item in id order, which is the row-major
    // order in which they were cut.
    putU16(references, layout.gridId());
    putU16(references, quint16(layout.count()));
    for (int id = 1; id <= layout.count(); ++id)
        putU16(references, quint16(id));
    return fullBox("meta", 0, 0,
                   fullBox("hdlr", 0, 0, handler) + fullBox("pitm", 0, 0, primary) +
                       itemLocations(lengths, dataStart) + itemInfo(layout) +
                       fullBox("iref", 0, 0, box("dimg", references)) +
                       itemProperties(layout, tiles));
}

} // namespace

QByteArray heicGrid(const QImage &picture, int tile) {
    if (!canEncodeHeic())
        return {};
    Layout layout;
    layout.size = picture.size();
    layout.tile = tile;
    // Rounding up keeps partial edge tiles: width 1000 with tile 512 gives 2 columns.
    layout.columns = (picture.width() + tile - 1) / tile;
    layout.rows = (picture.height() + tile - 1) / tile;
    QList<CodedTile> tiles;
    QList<qsizetype> lengths;
    QByteArray data;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            // QImage::copy fills the area beyond the picture with zeros, and the grid's output
            // size (the picture's) leaves that area outside.
            tiles.append(codedTile(picture.copy(column * tile, row * tile, tile, tile)));
            lengths.append(tiles.last().data.size());
            data += tiles.last().data;
        }
    }
    const QByteArray grid = gridData(layout);
    lengths.append(grid.size());
    data += grid;
    // Major brand heic, minor version 0, then mif1 and heic as compatible brands.
    QByteArray brands("heic");
    putU32(brands, 0);
    brands += "mif1heic";
    const QByteArray ftyp = box("ftyp", brands);
    // The offsets do not change the meta box's length: it is laid out twice.
    const qsizetype metaLength = metaBox(layout, tiles, lengths, 0).size();
    // mdat comes last, so its data starts after ftyp, the meta box and mdat's own 8-byte header.
    const qsizetype dataStart = ftyp.size() + metaLength + 8;
    return ftyp + metaBox(layout, tiles, lengths, dataStart) + box("mdat", data);
}

} // namespace qvn::test
