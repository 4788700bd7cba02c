/*
 * Table-driven checks for the names offered when media is saved: downloadNameFor turns a title
 * into a lower-case, underscore-joined stem and appends the extension that extensionForMime picks
 * from the MIME type. Each _data slot builds rows that its paired slot fetches and compares, so a
 * new case needs only a new row.
 */
#include "verifier/domain/export/media_naming.h"

#include <QtTest>

using namespace qvn;

class TestMediaNaming : public QObject {
    Q_OBJECT

private slots:
    void downloadName_data();
    void downloadName();
    void extension_data();
    void extension();
};

void TestMediaNaming::downloadName_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    // These rows show the stem rules. Letters are lower-cased, any run of other characters becomes
    // one underscore, and underscores at either end are trimmed, so "My Trip: Day 1!" gives
    // my_trip_day_1.
    QTest::newRow("title with punctuation") << "image/jpeg"
                                            << "My Trip: Day 1!"
                                            << "my_trip_day_1.jpg";
    // When nothing survives the cleanup, the fixed fallback stem is used instead; this covers an
    // empty title, pure punctuation and a lone underscore. The extension is still chosen, with
    // .bin for an unknown type such as application/pdf.
    QTest::newRow("empty title") << "video/quicktime"
                                 << ""
                                 << "quorvanecam_media.mov";
    QTest::newRow("only punctuation") << "application/pdf"
                                      << "?!.,;"
                                      << "quorvanecam_media.bin";
    // Non-ASCII letters are dropped rather than transliterated, so Café becomes caf.
    QTest::newRow("accents dropped") << "image/png"
                                     << "Café"
                                     << "caf.png";
    QTest::newRow("underscores join runs") << "image/png"
                                           << "a__-_b"
                                           << "a_b.png";
    QTest::newRow("edges trimmed") << "image/png"
                                   << "  _Harbour at dawn_  "
                                   << "harbour_at_dawn.png";
    QTest::newRow("single underscore") << "image/png"
                                       << "_"
                                       << "quorvanecam_media.png";
    QTest::newRow("digits kept") << "audio/wav"
                                 << "Take 2"
                                 << "take_2.wav";
    QTest::newRow("harbour") << "image/jpeg"
                             << "Harbour at dawn"
                             << "harbour_at_dawn.jpg";
    // The stem is cut to its first 4096 characters, so a 20000-character title yields 4096 a's
    // followed by .jpg.
    QTest::newRow("the start of a long title")
        << "image/jpeg" << QString(20000, u'a') << QString(4096, u'a') + QStringLiteral(".jpg");
}

void TestMediaNaming::downloadName() {
    QFETCH(QString, mime);
    QFETCH(QString, title);
    QTEST(downloadNameFor(mime, title), "name");
}

void TestMediaNaming::extension_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("extension");
    QTest::newRow("jpeg") << "image/jpeg"
                          << ".jpg";
    QTest::newRow("jpg") << "image/jpg"
                         << ".jpg";
    QTest::newRow("upper case") << "IMAGE/PNG"
                                << ".png";
    QTest::newRow("webp") << "image/webp"
                          << ".webp";
    QTest::newRow("gif") << "image/gif"
                         << ".gif";
    QTest::newRow("video mp4") << "video/mp4"
                               << ".mp4";
    QTest::newRow("audio mp4") << "audio/mp4"
                               << ".mp4";
    QTest::newRow("quicktime") << "video/quicktime"
                               << ".mov";
    QTest::newRow("mov") << "video/x-mov"
                         << ".mov";
    QTest::newRow("webm") << "video/webm"
                          << ".webm";
    QTest::newRow("mpeg audio") << "audio/mpeg"
                                << ".mpg";
    QTest::newRow("wav") << "audio/wav"
                         << ".wav";
    QTest::newRow("aac") << "audio/aac"
                         << ".aac";
    QTest::newRow("heic") << "image/heic"
                          << ".bin";
    QTest::newRow("empty") << ""
                           << ".bin";
    // Fragments are matched anywhere in the MIME type, case-insensitively and in a fixed order.
    // x/png+jpeg yields .jpg, so the jpeg rule is tried before png whatever their order in the
    // string.
    QTest::newRow("first fragment wins") << "x/png+jpeg"
                                         << ".jpg";
    QTest::newRow("fragment anywhere") << "application/vnd.gif-like"
                                       << ".gif";
}

void TestMediaNaming::extension() {
    QFETCH(QString, mime);
    QTEST(extensionForMime(mime), "extension");
}

QTEST_GUILESS_MAIN(TestMediaNaming)
#include "tst_media_naming.moc"
