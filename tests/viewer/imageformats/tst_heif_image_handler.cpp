// HEIF pictures through QImageReader: found by content, decoded upright, their
// size read without decoding, and damaged or oversized files refused cleanly.
// The files are made here with libheif's HEVC encoder.

#include "support/heif_fixtures.h"
#include "support/heif_grid.h"
#include "viewer/imageformats/heif_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace qvn::test;

// Registered so HeifCoding can serve as a data column.
Q_DECLARE_METATYPE(qvn::test::HeifCoding)

class TestHeifImageHandler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void decodesThePicture_data();
    void decodesThePicture();
    void aGridOfTilesDecodesWhole_data();
    void aGridOfTilesDecodesWhole();
    void turnedPicturesComeUpright_data();
    void turnedPicturesComeUpright();
    void sizeAndScaledSize_data();
    void sizeAndScaledSize();
    void foundByContentInAFileWithoutExtension();
    void readsFromADeviceThatCannotSeek();
    void damagedFilesFailCleanly_data();
    void damagedFilesFailCleanly();
    void oversizedPicturesAreRefusedBeforeDecoding_data();
    void oversizedPicturesAreRefusedBeforeDecoding();
};

namespace {

// Stored size of every fixture picture except the grid; turned pictures show it transposed, as 48
// x 64.
const QSize stored(64, 48);

// What QImageReader makes of `bytes` on a buffer; `format` empty: found by content.
struct Read {
    QSize size;
    QImage image;
    QByteArray format;
};

// The bytes are taken by value so the buffer reads its own copy. The format and size are read
// before setScaledSize, so size is the picture's full shown size and not the scaled one; an empty
// format makes the reader detect the file by its content.
Read readBytes(QByteArray bytes, const QByteArray &format = {}, QSize scaled = {}) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true); // must not turn a picture libheif has turned
    Read read;
    read.format = reader.format();
    read.size = reader.size();
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    read.image = reader.read();
    return read;
}

// Where each of the stored quadrants shows, in showing order.
using QuadrantOrder = QList<int>;

// order[shown] is the stored quadrant expected at each shown position; e.g. {2, 0, 3, 1} puts the
// stored bottom-left at the top left. With alpha, the bottom-right is expected fully transparent,
// and only its alpha is compared.
void verifyQuadrants(const QImage &image, const QuadrantOrder &order, bool alpha = false) {
    const QColor colours[] = {Quadrants::topLeft, Quadrants::topRight, Quadrants::bottomLeft,
                              alpha ? QColor(0, 0, 0, 0) : Quadrants::bottomRight};
    for (int shown = 0; shown < 4; ++shown) {
        const QColor expected = colours[order[shown]];
        QColor actual = quadrantColor(image, shown);
        if (expected.alpha() == 0)
            actual = QColor(0, 0, 0, actual.alpha()); // no colour under full transparency
        QVERIFY2(
            roughlyEqual(actual, expected),
            qPrintable(QStringLiteral("quadrant %1: %2, expected %3")
                           .arg(shown)
                           .arg(actual.name(QColor::HexArgb), expected.name(QColor::HexArgb))));
    }
}

// Every `ispe` (stored picture size) box of the file set to width x height.
QByteArray withStoredSize(QByteArray bytes, quint32 width, quint32 height) {
    // Each match of the type name is followed by four bytes of version and flags, so width lies at
    // +8 and height at +12; the search resumes past the type.
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4)) {
        qToBigEndian(width, bytes.data() + at + 8); // after the type, version and flags
        qToBigEndian(height, bytes.data() + at + 12);
    }
    return bytes;
}

// A buffer that says it cannot seek, as a pipe or a socket.
class SequentialBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    // Reports itself as sequential, so a reader must work without seeking back.
    bool isSequential() const override { return true; }
};

} // namespace

void TestHeifImageHandler::initTestCase() {
    // Every test needs HEIC files made here, so the whole class is skipped when no HEVC encoder is
    // available.
    if (!canEncodeHeic())
        QSKIP("libheif here has no HEVC encoder (x265), so no HEIC file can be made to test with");
    // The plugin must register both format names.
    QVERIFY(QImageReader::supportedImageFormats().contains("heic"));
    QVERIFY(QImageReader::supportedImageFormats().contains("heif"));
}

void TestHeifImageHandler::decodesThePicture_data() {
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<HeifCoding>("coding");
    QTest::newRow("opaque, found by content") << false << QByteArray() << HeifCoding::hevc;
    QTest::newRow("opaque, named heic") << false << QByteArray("heic") << HeifCoding::hevc;
    QTest::newRow("opaque, named heif") << false << QByteArray("heif") << HeifCoding::hevc;
    QTest::newRow("with alpha") << true << QByteArray() << HeifCoding::hevc;
    QTest::newRow("AVIF, found by content") << false << QByteArray() << HeifCoding::av1;
}

void TestHeifImageHandler::decodesThePicture() {
    QFETCH(bool, alpha);
    QFETCH(QByteArray, format);
    QFETCH(HeifCoding, coding);
    if (!canEncodeHeif(coding) || !canDecodeHeif(coding))
        QSKIP("libheif here has no AV1 encoder and decoder (aom, dav1d)");
    // The second argument is the EXIF orientation; 1 leaves the picture as stored.
    const QByteArray heic = heifBytes(quadrantPicture(stored, alpha), 1, coding);
    QVERIFY(!heic.isEmpty());
    const Read read = readBytes(heic, format);
    // Either name may be reported, whichever way the reader found the format.
    QVERIFY(read.format == "heic" || read.format == "heif");
    QCOMPARE(read.size, stored);
    QCOMPARE(read.image.size(), stored);
    QCOMPARE(read.image.hasAlphaChannel(), alpha);
    // Four bytes a pixel either way: Qt scales and shows that without converting it.
    QCOMPARE(read.image.format(), alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    verifyQuadrants(read.image, {0, 1, 2, 3}, alpha);
}

// As phones write their photos: tiles coded one by one, put together by a
// grid item of the picture's size (here 2 x 2 tiles of 64, cut to 120 x 100).
void TestHeifImageHandler::aGridOfTilesDecodesWhole_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("tiles one after the other") << 0;
    QTest::newRow("one decoding thread") << 1;
    QTest::newRow("four decoding threads") << 4;
}

// The grid is read through HeifPicture directly, with the thread count set before decoding; 0
// decodes the tiles one after the other. Its size is known before decoding: 120 x 100, although
// the four 64-pixel tiles cover 128 x 128.
void TestHeifImageHandler::aGridOfTilesDecodesWhole() {
    QFETCH(int, threads);
    const QSize size(120, 100);
    QByteArray grid = heicGrid(quadrantPicture(size), 64);
    QVERIFY(!grid.isEmpty());
    QBuffer buffer(&grid);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    qvn::HeifPicture picture(&buffer);
    QCOMPARE(picture.size(), size);
    picture.setDecodingThreads(threads);
    const QImage image = picture.decode();
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGBX8888);
    verifyQuadrants(image, {0, 1, 2, 3});
    // Through QImageReader, with the reader's own number of threads.
    const Read read = readBytes(grid);
    QCOMPARE(read.size, size);
    verifyQuadrants(read.image, {0, 1, 2, 3});
}

void TestHeifImageHandler::turnedPicturesComeUpright_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shownSize");
    QTest::addColumn<QuadrantOrder>("order");
    // Turning by 90 degrees swaps the sides, giving 48 x 64.
    const QSize turned = stored.transposed();
    // EXIF orientations: 6 is turned 90 clockwise, 8 anticlockwise, 3 by 180, and 2 mirrored left
    // to right.
    QTest::newRow("90 clockwise") << 6 << turned << QuadrantOrder{2, 0, 3, 1};
    QTest::newRow("90 anticlockwise") << 8 << turned << QuadrantOrder{1, 3, 0, 2};
    QTest::newRow("180") << 3 << stored << QuadrantOrder{3, 2, 1, 0};
    QTest::newRow("mirrored") << 2 << stored << QuadrantOrder{1, 0, 3, 2};
}

void TestHeifImageHandler::turnedPicturesComeUpright() {
    QFETCH(int, orientation);
    QFETCH(QSize, shownSize);
    QFETCH(QuadrantOrder, order);
    const QByteArray heic = heicBytes(quadrantPicture(stored), orientation);
    QVERIFY(!heic.isEmpty());
    QByteArray bytes = heic;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The handler reports no transformation, so QImageReader will not turn the already turned
    // picture again.
    QCOMPARE(QImageReader(&buffer).transformation(), QImageIOHandler::TransformationNone);
    const Read read = readBytes(heic);
    QCOMPARE(read.size, shownSize);
    QCOMPARE(read.image.size(), shownSize);
    verifyQuadrants(read.image, order);
}

void TestHeifImageHandler::sizeAndScaledSize_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<QuadrantOrder>("order");
    QTest::newRow("half") << 1 << QSize(32, 24) << QuadrantOrder{0, 1, 2, 3};
    QTest::newRow("turned, half") << 6 << QSize(24, 32) << QuadrantOrder{2, 0, 3, 1};
    // A square target changes the aspect ratio, yet each quadrant must still land in its place.
    QTest::newRow("other aspect") << 1 << QSize(40, 40) << QuadrantOrder{0, 1, 2, 3};
    QTest::newRow("larger") << 1 << QSize(128, 96) << QuadrantOrder{0, 1, 2, 3};
}

void TestHeifImageHandler::sizeAndScaledSize() {
    QFETCH(int, orientation);
    QFETCH(QSize, scaled);
    QFETCH(QuadrantOrder, order);
    const QByteArray heic = heicBytes(quadrantPicture(stored), orientation);
    // size is read before the scaled size is set, so it stays the full shown size, transposed for
    // orientation 6, while the image takes the requested size.
    const Read read = readBytes(heic, {}, scaled);
    QCOMPARE(read.size, orientation == 6 ? stored.transposed() : stored);
    QCOMPARE(read.image.size(), scaled);
    verifyQuadrants(read.image, order);
}

// As the viewer reads its private media file: a path with no extension.
void TestHeifImageHandler::foundByContentInAFileWithoutExtension() {
    // A file named "media" with no extension, so the reader can find the format only by the file's
    // content.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("media")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Orientation 6, so both the size reported and the image come out as 48 x 64.
    QVERIFY(file.write(heicBytes(quadrantPicture(stored), 6)) > 0);
    file.close();
    QImageReader reader(file.fileName());
    QVERIFY(reader.canRead());
    QCOMPARE(reader.size(), stored.transposed());
    const QImage image = reader.read();
    QCOMPARE(image.size(), stored.transposed());
    verifyQuadrants(image, {2, 0, 3, 1});
}

// The format is named, and both size and read must work although the device cannot seek.
void TestHeifImageHandler::readsFromADeviceThatCannotSeek() {
    QByteArray heic = heicBytes(quadrantPicture(stored));
    SequentialBuffer buffer(&heic);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "heic");
    QCOMPARE(reader.size(), stored);
    const QImage image = reader.read();
    QCOMPARE(image.size(), stored);
    verifyQuadrants(image, {0, 1, 2, 3});
}

void TestHeifImageHandler::damagedFilesFailCleanly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("sizeKnown");
    const QByteArray heic = heicBytes(quadrantPicture(stored));
    // Offset of the coded data's box type; the cut rows are measured from it.
    const qsizetype mdat = heic.indexOf("mdat");
    QVERIFY(mdat > 0);
    // The first four bytes give the first box's big-endian size, so this is the ftyp box alone.
    const QByteArray ftyp = heic.left(qFromBigEndian<quint32>(heic.constData()));
    // libheif checks that the coded data lies inside the file when it reads
    // the boxes, so a cut file has no size either.
    QTest::newRow("cut in the coded data") << heic.left(mdat + 40) << QByteArray() << false;
    QTest::newRow("cut before the coded data") << heic.left(mdat - 4) << QByteArray() << false;
    // The boxes say 100 x 80; the coded picture is 64 x 48.
    QTest::newRow("stored size unlike the coded picture's")
        << withStoredSize(heic, 100, 80) << QByteArray() << true;
    // The header up to and including "mdat" is kept and the coded data zeroed, so size is known
    // from the boxes while decoding fails.
    QTest::newRow("coded data zeroed")
        << heic.left(mdat + 4) + QByteArray(heic.size() - mdat - 4, '\0') << QByteArray() << true;
    QTest::newRow("cut in the boxes") << heic.left(mdat / 2) << QByteArray() << false;
    QTest::newRow("ftyp alone") << ftyp << QByteArray() << false;
    // Bytes that follow a valid ftyp but form no valid box.
    QTest::newRow("garbage after ftyp") << ftyp + QByteArray(4096, '\xA5') << QByteArray() << false;
    QTest::newRow("zeros after ftyp") << ftyp + QByteArray(64, '\0') << QByteArray() << false;
    QTest::newRow("PNG read as heic")
        << QByteArray("\x89PNG\r\n\x1a\n broken") << QByteArray("heic") << false;
    QTest::newRow("empty read as heif") << QByteArray() << QByteArray("heif") << false;
}

// Checks whether size is known, and that reading fails while leaving the image null.
void TestHeifImageHandler::damagedFilesFailCleanly() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(bool, sizeKnown);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, format);
    QCOMPARE(reader.size().isValid(), sizeKnown);
    QImage image;
    QVERIFY(!reader.read(&image));
    QVERIFY(image.isNull());
}

void TestHeifImageHandler::oversizedPicturesAreRefusedBeforeDecoding_data() {
    QTest::addColumn<QSize>("claimed");
    // libheif takes sides up to 8192 pixels here: no picture has over 2^26.
    QTest::newRow("a side just over libheif's limit") << QSize(8193, 8);
    QTest::newRow("a side over libheif's limit") << QSize(40000, 8);
    // The largest values an int side can hold.
    QTest::newRow("largest sides") << QSize(0x7fffffff, 0x7fffffff);
}

// The fixture's stored size is rewritten to the claimed one, and the image is refused before any
// decoding is attempted.
void TestHeifImageHandler::oversizedPicturesAreRefusedBeforeDecoding() {
    QFETCH(QSize, claimed);
    const QByteArray heic = heicBytes(quadrantPicture(stored));
    QVERIFY(heic.contains("ispe"));
    QByteArray bytes = withStoredSize(heic, quint32(claimed.width()), quint32(claimed.height()));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer);
    // The brands still mark it as HEIF, so the refusal must come from size and read.
    QVERIFY(reader.canRead()); // still a HEIF file by its brands
    QVERIFY(!reader.size().isValid());
    QVERIFY(reader.read().isNull());
}

// Guiless: decoding through QImageReader needs only a QCoreApplication.
QTEST_GUILESS_MAIN(TestHeifImageHandler)
#include "tst_heif_image_handler.moc"
