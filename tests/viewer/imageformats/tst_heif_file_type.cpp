// Which files the HEIF image format takes: by the brands of the first box.

#include "viewer/imageformats/heif_file_type.h"
#include "viewer/imageformats/heif_library.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <libheif/heif.h>

using namespace qvn;

// Checks HeifFileType::matches on a byte view and on a device, each expected to give the same
// answer for every row.
class TestHeifFileType : public QObject {
    Q_OBJECT
private slots:
    void matchesByBrand_data();
    void matchesByBrand();
    void peekingLeavesTheDeviceWhereItWas();
};

namespace {

// An `ftyp` box: size, type, major brand, minor version, compatible brands.
QByteArray ftyp(const QByteArray &major, const QList<QByteArray> &compatible = {},
                qint64 declaredSize = -1, const QByteArray &type = "ftyp") {
    // Major brand followed by a four-byte zero minor version; compatible brands follow from byte
    // 16.
    QByteArray body = major + QByteArray(4, '\0');
    for (const QByteArray &brand : compatible)
        body += brand;
    QByteArray box(4, '\0');
    // A negative declaredSize gives the real length: the body plus the 8-byte size and type, e.g.
    // 16 for ftyp("heic") and 20 with one compatible brand.
    qToBigEndian(quint32(declaredSize >= 0 ? declaredSize : body.size() + 8), box.data());
    return box + type + body;
}

// HeifLibrary::use() is called before libheif is queried, so the AVIF row's expectation follows
// the decoders installed here.
bool av1Decodable() {
    HeifLibrary::use();
    return heif_have_decoder_for_format(heif_compression_AV1) != 0;
}

} // namespace

void TestHeifFileType::matchesByBrand_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("matches");
    for (const char *brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
        QTest::addRow("major %s", brand) << ftyp(brand) << true;
    QTest::newRow("phone photo") << ftyp("heic", {"mif1", "heic"}) + QByteArray("....meta") << true;
    QTest::newRow("HEVC brand among compatible") << ftyp("isom", {"mp41", "mif1", "heic"}) << true;
    QTest::newRow("AVIF, as libheif decodes AV1")
        << ftyp("avif", {"mif1", "miaf"}) << av1Decodable();
    QTest::newRow("MP4 video") << ftyp("isom", {"isom", "iso2", "avc1", "mp41"}) << false;
    QTest::newRow("QuickTime") << ftyp("qt  ", {"qt  "}) << false;
    // Bytes 12 to 15 are the minor version, so "heic" there must not count as a brand.
    QTest::newRow("brand only as the minor version")
        << ftyp("isom").replace(12, 4, "heic") << false;
    // A declared size of 16 ends the box before its compatible brands, so the "heic" at 16 to 19
    // lies outside it.
    QTest::newRow("brand past the declared box") << ftyp("isom", {"heic"}, 16) << false;
    // Twelve bytes cannot hold the size, type, major brand and minor version, which need 16.
    QTest::newRow("box shorter than its fields") << ftyp("heic", {}, 12) << false;
    // Size 1 announces a 64-bit size and 0 a box running to the end of the file; both rows are
    // refused.
    QTest::newRow("64-bit box size") << ftyp("heic", {}, 1) << false;
    QTest::newRow("box to the end of the file") << ftyp("heic", {}, 0) << false;
    QTest::newRow("first box is not ftyp") << ftyp("heic", {}, -1, "moov") << false;
    // Fifteen bytes is one short of the smallest full box.
    QTest::newRow("too short") << ftyp("heic").left(15) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) << false;
}

void TestHeifFileType::matchesByBrand() {
    QFETCH(QByteArray, head);
    QFETCH(bool, matches);
    QCOMPARE(HeifFileType::matches(QByteArrayView(head)), matches);
    // The same bytes read through a QIODevice.
    QBuffer buffer(&head);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(HeifFileType::matches(&buffer), matches);
}

void TestHeifFileType::peekingLeavesTheDeviceWhereItWas() {
    // The ftyp box starts at offset 4, after "lead", so matching must read from the device's
    // current position.
    QByteArray bytes = QByteArray("lead") + ftyp("heic", {"mif1"}) + QByteArray(1000, 'x');
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(4));
    QVERIFY(HeifFileType::matches(&buffer));
    // matches only peeks: the position is still where it was before the call.
    QCOMPARE(buffer.pos(), 4);
    // A null device is answered with false.
    QVERIFY(!HeifFileType::matches(nullptr));
}

QTEST_GUILESS_MAIN(TestHeifFileType)
#include "tst_heif_file_type.moc"
