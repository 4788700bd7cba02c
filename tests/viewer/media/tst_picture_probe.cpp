// The picture probe: a picture's format and size read from its header alone,
// and the decision whether it may be decoded, made before anything decodes it.
#include "support/heif_fixtures.h"
#include "support/media_fixtures.h"
#include "support/picture_fixtures.h"
#include "viewer/media/picture_probe.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

// Lets Verdict be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(qvn::PictureFacts::Verdict)

namespace {

using Verdict = PictureFacts::Verdict;

// Every `ispe` (stored picture size) box of a HEIF file set to width x height.
QByteArray withStoredSize(QByteArray bytes, quint32 width, quint32 height) {
    // Finds each "ispe" in the bytes, writing the new size after each one and searching again 4
    // bytes on. `at` points at the 4-byte type, so the width starts 8 bytes in, after the type and
    // 4 bytes of version and flags, and the height starts 12 bytes in, both big-endian. The bytes
    // are taken by value, so the caller's copy is left as it was.
    for (qsizetype at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4)) {
        qToBigEndian(width, bytes.data() + at + 8); // after the type, version and flags
        qToBigEndian(height, bytes.data() + at + 12);
    }
    return bytes;
}

// A buffer that counts the bytes read from it.
class CountingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    // Bytes pulled from the buffer so far, counting reads into QIODevice's own read-ahead as well
    // as what callers asked for.
    qint64 bytesRead = 0;

protected:
    // Every read from the underlying buffer passes through readData. A negative result, meaning an
    // error, adds nothing.
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 read = QBuffer::readData(data, maxSize);
        bytesRead += qMax<qint64>(read, 0);
        return read;
    }
};

} // namespace

class TestPictureProbe : public QObject {
    Q_OBJECT
private slots:
    void readsTheHeader_data();
    void readsTheHeader();
    void heifPicturesThroughTheirOwnReader_data();
    void heifPicturesThroughTheirOwnReader();
    void aHugeClaimIsRefusedFromTheHeaderAlone_data();
    void aHugeClaimIsRefusedFromTheHeaderAlone();
    void aFileThatCannotBeOpenedIsUnreadable();
    void theSentenceForARefusal_data();
    void theSentenceForARefusal();

private:
    // The temporary directory for the files written by readsTheHeader and the absent file looked
    // up by aFileThatCannotBeOpenedIsUnreadable.
    QTemporaryDir m_dir;
};

void TestPictureProbe::readsTheHeader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<Verdict>("verdict");
    const QSize size(64, 48);
    QTest::newRow("PNG") << pictureBytes(64, 48, "PNG") << QByteArray("png") << size << size
                         << Verdict::decodable;
    QTest::newRow("JPEG") << pictureBytes(64, 48, "JPEG") << QByteArray("jpeg") << size << size
                          << Verdict::decodable;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // EXIF orientation 6 is a quarter turn, so the upright size swaps the sides to 48 × 64 while
    // the stored size stays 64 × 48.
    QTest::newRow("JPEG turned a quarter by EXIF")
        << jpegWithOrientation(picture, 6) << QByteArray("jpeg") << size << size.transposed()
        << Verdict::decodable;
    // Orientation 3 is a half turn, which keeps the width and height.
    QTest::newRow("JPEG turned a half by EXIF")
        << jpegWithOrientation(picture, 3) << QByteArray("jpeg") << size << size
        << Verdict::decodable;
    // 30000 × 30000 is 900 000 000 pixels, far over the 2^26 (67 108 864) bound, yet its format
    // and size are still reported.
    QTest::newRow("progressive JPEG of 30000 x 30000")
        << progressiveJpegHeader(30000, 30000) << QByteArray("jpeg") << QSize(30000, 30000)
        << QSize(30000, 30000) << Verdict::tooLarge;
    // 2^26 pixels is the bound itself; one more row is over it.
    QTest::newRow("progressive JPEG of 8192 x 8192")
        << progressiveJpegHeader(8192, 8192) << QByteArray("jpeg") << QSize(8192, 8192)
        << QSize(8192, 8192) << Verdict::decodable;
    QTest::newRow("progressive JPEG of 8192 x 8193")
        << progressiveJpegHeader(8192, 8193) << QByteArray("jpeg") << QSize(8192, 8193)
        << QSize(8192, 8193) << Verdict::tooLarge;
    // 20000 × 20000 is 400 000 000 pixels, over the bound.
    QTest::newRow("PNG of 20000 x 20000")
        << pngHeader(20000, 20000) << QByteArray("png") << QSize(20000, 20000)
        << QSize(20000, 20000) << Verdict::tooLarge;
    // A PNG header with zero width gives no format and no size, not "png" with an empty size.
    QTest::newRow("PNG of no width")
        << pngHeader(0, 10) << QByteArray("png") << QSize() << QSize() << Verdict::unreadable;
    QTest::newRow("not a picture") << QByteArray("just some text, no picture") << QByteArray()
                                   << QSize() << QSize() << Verdict::unreadable;
    // Empty input gives the same result as input that is not a picture.
    QTest::newRow("empty") << QByteArray() << QByteArray() << QSize() << QSize()
                           << Verdict::unreadable;
}

void TestPictureProbe::readsTheHeader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    QFETCH(QSize, upright);
    QFETCH(Verdict, verdict);
    // A file named as the verified media is: its name says nothing of its content.
    const QString path = m_dir.filePath(QStringLiteral("verified-1.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    // The probe is given the path, not an open device; the name gives it no hint of the format.
    const PictureFacts facts = PictureProbe::probe(path);
    QCOMPARE(facts.format, format);
    QCOMPARE(facts.storedSize, stored);
    QCOMPARE(facts.uprightSize, upright);
    // sizeKnown() follows whether a stored size was found.
    QCOMPARE(facts.sizeKnown(), stored.isValid());
    QCOMPARE(facts.verdict, verdict);
    // mayDecode() holds for decodable pictures only.
    QCOMPARE(facts.mayDecode(), verdict == Verdict::decodable);
}

void TestPictureProbe::heifPicturesThroughTheirOwnReader_data() {
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<Verdict>("verdict");
    // The HEIF reader turns the picture itself: its size is upright already.
    QTest::newRow("as stored") << QSize() << 1 << QSize(64, 48) << Verdict::decodable;
    QTest::newRow("turned a quarter") << QSize() << 6 << QSize(48, 64) << Verdict::decodable;
    // The reader refuses a side over 8192 before it reads further: the size
    // is not known then, but why the picture was refused is.
    QTest::newRow("a side over the reader's bound")
        << QSize(40000, 8) << 1 << QSize() << Verdict::tooLarge;
}

void TestPictureProbe::heifPicturesThroughTheirOwnReader() {
    QFETCH(QSize, claimed);
    QFETCH(int, orientation);
    QFETCH(QSize, upright);
    QFETCH(Verdict, verdict);
    // The test is skipped, not failed, when no HEIC file can be made here.
    if (!canEncodeHeic())
        QSKIP("libheif here has no HEVC encoder (x265), so no HEIC file can be made to test with");
    QByteArray bytes = heicBytes(quadrantPicture(QSize(64, 48)), orientation);
    if (claimed.isValid())
        bytes = withStoredSize(bytes, quint32(claimed.width()), quint32(claimed.height()));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Probed through a device, so no file is written.
    const PictureFacts facts = PictureProbe::probe(&buffer);
    QCOMPARE(facts.format, QByteArray("heic"));
    // Stored and upright sizes are expected to be equal here.
    QCOMPARE(facts.storedSize, upright);
    QCOMPARE(facts.uprightSize, upright);
    QCOMPARE(facts.verdict, verdict);
}

void TestPictureProbe::aHugeClaimIsRefusedFromTheHeaderAlone_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("claimed");
    // Followed by a mebibyte of scan data that decoding it would read.
    QTest::newRow("progressive JPEG") << progressiveJpegHeader(30000, 30000) << QSize(30000, 30000);
    QTest::newRow("PNG") << pngHeader(20000, 20000) << QSize(20000, 20000);
}

void TestPictureProbe::aHugeClaimIsRefusedFromTheHeaderAlone() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, claimed);
    // Adds 1 MiB (1 048 576) zero bytes after the header, so reading past the header shows up in
    // the count.
    bytes += QByteArray(1 << 20, '\0');
    CountingBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const PictureFacts facts = PictureProbe::probe(&buffer);
    QCOMPARE(facts.storedSize, claimed);
    QCOMPARE(facts.verdict, Verdict::tooLarge);
    // The header and a reader's first buffer, no more.
    QVERIFY2(buffer.bytesRead <= 64 * 1024, qPrintable(QString::number(buffer.bytesRead)));
}

void TestPictureProbe::aFileThatCannotBeOpenedIsUnreadable() {
    // This file is never created, so opening it fails.
    const PictureFacts facts = PictureProbe::probe(m_dir.filePath(QStringLiteral("absent.bin")));
    QVERIFY(facts.format.isEmpty());
    QVERIFY(!facts.sizeKnown());
    QCOMPARE(facts.verdict, Verdict::unreadable);
}

void TestPictureProbe::theSentenceForARefusal_data() {
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<QString>("sentence");
    // A decodable picture is not refused, so there is no sentence.
    QTest::newRow("decodable") << Verdict::decodable << QSize(64, 48) << QString();
    // The sentence gives the size in upright order, with the width first.
    QTest::newRow("too large, size known")
        << Verdict::tooLarge << QSize(30000, 20000)
        << QStringLiteral("This picture cannot be shown here: at 30000 × 20000 pixels it is "
                          "larger than this viewer opens. Save the verified media to open it in "
                          "another app.");
    // With no known size, the size clause is left out of the sentence.
    QTest::newRow("too large, size unknown")
        << Verdict::tooLarge << QSize()
        << QStringLiteral("This picture cannot be shown here: it is larger than this viewer "
                          "opens. Save the verified media to open it in another app.");
    QTest::newRow("unreadable")
        << Verdict::unreadable << QSize()
        << QStringLiteral("This picture cannot be shown here: it is damaged or in a format "
                          "this viewer cannot read. Save the verified media to open it in "
                          "another app.");
}

void TestPictureProbe::theSentenceForARefusal() {
    QFETCH(Verdict, verdict);
    QFETCH(QSize, upright);
    QFETCH(QString, sentence);
    PictureFacts facts;
    // The stored size is set to the upright size transposed, so the expected text shows which of
    // the two the sentence uses: 30000 × 20000 and not 20000 × 30000.
    facts.storedSize = upright.transposed();
    facts.uprightSize = upright;
    facts.verdict = verdict;
    QCOMPARE(PictureProbe::refusalText(facts), sentence);
}

// The probe needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPictureProbe)
#include "tst_picture_probe.moc"
