/*
 * Tests safeSaveName, which turns a name taken from a package into a file name offered for saving,
 * and its form that also takes a media type. The rows show folder parts and leading dots and
 * spaces dropped, the fallback offered when nothing is left, control and override characters
 * written as [U+XXXX], and a 255-byte UTF-8 limit that keeps the extension. With a media type, an
 * extension that fits the type is kept and any other is replaced or added. The last case feeds
 * names from downloadNameFor through safeSaveName.
 */
#include "verifier/session/save_name.h"

#include "verifier/domain/export/media_naming.h"

#include <QTest>

using namespace qvn;

namespace {
// Offered whenever the name cleans to nothing; with a media type only its stem is kept, as the
// "nothing left" row shows.
const QString fallback = QStringLiteral("quorvanecam_media.bin");
}

class TestSaveName : public QObject {
    Q_OBJECT
private slots:
    void offeredName_data();
    void offeredName();
    void longNamesKeepTheirExtension();
    void mediaNameTakesTheTypesExtension_data();
    void mediaNameTakesTheTypesExtension();
    void namingRuleNamesGetTheTypesExtension_data();
    void namingRuleNamesGetTheTypesExtension();
};

void TestSaveName::offeredName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("offered");
    QTest::newRow("plain") << "harbour.mov"
                           << "harbour.mov";
    // Only the last path part is kept, so the ".." steps never reach the offered name.
    QTest::newRow("folders dropped") << "../../.ssh/authorized_keys"
                                     << "authorized_keys";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "passwd";
    QTest::newRow("backslashes") << "..\\..\\clip.mp4"
                                 << "clip.mp4";
    // Dots alone leave nothing, so the fallback is offered.
    QTest::newRow("only dots") << ".." << fallback;
    QTest::newRow("hidden file") << ".bash_aliases"
                                 << "bash_aliases";
    // Leading spaces and dots are stripped together: " . ..profile" loses its first five
    // characters.
    QTest::newRow("dots and spaces before") << " . ..profile"
                                            << "profile";
    QTest::newRow("hidden file in a folder") << "clips/.hidden.mp4"
                                             << "hidden.mp4";
    QTest::newRow("three dots") << "..." << fallback;
    // A trailing slash leaves an empty last part, hence the fallback.
    QTest::newRow("ends in a slash") << "clips/" << fallback;
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("spaces around") << "  clip.mp4 "
                                   << "clip.mp4";
    // The override is written out as text, so it cannot reverse how the end of the name is shown.
    QTest::newRow("right-to-left override shown")
        << u"photo\u202Egpj.exe"_qs << u"photo[U+202E]gpj.exe"_qs;
    QTest::newRow("control character shown") << u"a\u0007b.jpg"_qs << u"a[U+0007]b.jpg"_qs;
    // Letters outside ASCII are kept as they are.
    QTest::newRow("non-Latin letters stay") << u"写真.jpg"_qs << u"写真.jpg"_qs;
}

void TestSaveName::offeredName() {
    QFETCH(QString, name);
    QFETCH(QString, offered);
    QCOMPARE(safeSaveName(name, fallback), offered);
}

void TestSaveName::longNamesKeepTheirExtension() {
    // 1000 a's plus ".jpg" is cut to 251 + 4 = 255 bytes: the stem loses characters and the
    // extension stays.
    const QString ascii = safeSaveName(QString(1000, u'a') + u".jpg"_qs, fallback);
    QCOMPARE(ascii, QString(251, u'a') + u".jpg"_qs);
    // Three bytes a character: whole characters only.
    const QString wide = safeSaveName(QString(300, u'写') + u".jpg"_qs, fallback);
    QVERIFY(wide.toUtf8().size() <= 255);
    QVERIFY(wide.endsWith(u".jpg"_qs));
    QCOMPARE(wide.size(), 83 + 4); // 249 + 4 bytes
    // A package may name its media with megabytes: cut in one pass, pairs whole.
    const QString huge = safeSaveName(u"😀"_qs.repeated(1 << 20) + u".mp4"_qs, fallback);
    QCOMPARE(huge, u"😀"_qs.repeated(62) + u".mp4"_qs); // 248 + 4 bytes
}

void TestSaveName::mediaNameTakesTheTypesExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("offered");
    // A hidden file loses its leading dot and gains the type's extension.
    QTest::newRow("hidden shell script") << ".bash_aliases"
                                         << "application/x-shellscript"
                                         << "bash_aliases.sh";
    QTest::newRow("hidden text") << ".bashrc"
                                 << "text/plain"
                                 << "bashrc.txt";
    // A type with no known extension leaves the cleaned name as it is.
    QTest::newRow("hidden, type unknown") << ".bash_aliases"
                                          << "application/x-no-such-type"
                                          << "bash_aliases";
    QTest::newRow("fitting extension kept") << "harbour.jpeg"
                                            << "image/jpeg"
                                            << "harbour.jpeg";
    QTest::newRow("fitting in any letter case") << "IMG_0001.JPG"
                                                << "image/jpeg"
                                                << "IMG_0001.JPG";
    // A two-part extension that fits the type is kept whole.
    QTest::newRow("two-part extension kept") << "backup.tar.gz"
                                             << "application/x-compressed-tar"
                                             << "backup.tar.gz";
    // One that does not fit is replaced as a whole, not only in its last part.
    QTest::newRow("two-part extension replaced whole") << "notes.tar.gz"
                                                       << "text/plain"
                                                       << "notes.txt";
    QTest::newRow("other extension replaced") << "invoice.desktop"
                                              << "application/pdf"
                                              << "invoice.pdf";
    QTest::newRow("no extension") << "holiday"
                                  << "image/jpeg"
                                  << "holiday.jpg";
    // What follows the dot is not taken for an extension, so the type's extension is added to the
    // whole name.
    QTest::newRow("a dot that starts no extension") << "Mr. Smith at the harbour"
                                                    << "image/png"
                                                    << "Mr. Smith at the harbour.png";
    // The alias video/avi still yields .avi, which replaces .bin.
    QTest::newRow("type alias") << "clip.bin"
                                << "video/avi"
                                << "clip.avi";
    // A generic binary type brings no extension, so the name stays.
    QTest::newRow("type without an extension") << "clip.mov"
                                               << "application/octet-stream"
                                               << "clip.mov";
    QTest::newRow("type unknown") << "clip.mov"
                                  << "video/x-no-such-type"
                                  << "clip.mov";
    QTest::newRow("folders dropped") << "../../.ssh/authorized_keys"
                                     << "text/plain"
                                     << "authorized_keys.txt";
    // With nothing left, the fallback's stem takes the type's extension.
    QTest::newRow("nothing left") << ".."
                                  << "image/png"
                                  << "quorvanecam_media.png";
}

void TestSaveName::mediaNameTakesTheTypesExtension() {
    QFETCH(QString, name);
    QFETCH(QString, mime);
    QFETCH(QString, offered);
    QCOMPARE(safeSaveName(name, mime, fallback), offered);
}

// The naming rule gives some well-known types the wrong extension (".bin"
// for PDF, ".mpg" for MP3); the name offered for saving has the right one.
void TestSaveName::namingRuleNamesGetTheTypesExtension_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ruleName");
    QTest::addColumn<QString>("offered");
    QTest::newRow("PDF") << "application/pdf"
                         << "Contract"
                         << "contract.bin"
                         << "contract.pdf";
    QTest::newRow("MP3") << "audio/mpeg"
                         << "Song"
                         << "song.mpg"
                         << "song.mp3";
    QTest::newRow("HEIC") << "image/heic"
                          << "Photo"
                          << "photo.bin"
                          << "photo.heic";
    QTest::newRow("MP4 audio") << "audio/mp4"
                               << "Memo"
                               << "memo.mp4"
                               << "memo.m4a";
    QTest::newRow("JPEG") << "image/jpeg"
                          << "Harbour at dawn"
                          << "harbour_at_dawn.jpg"
                          << "harbour_at_dawn.jpg";
    QTest::newRow("QuickTime") << "video/quicktime"
                               << "Clip"
                               << "clip.mov"
                               << "clip.mov";
}

void TestSaveName::namingRuleNamesGetTheTypesExtension() {
    QFETCH(QString, mime);
    QFETCH(QString, title);
    QFETCH(QString, ruleName);
    QFETCH(QString, offered);
    // The rule's name must stay as the row gives it; only the name offered for saving is
    // corrected.
    QCOMPARE(downloadNameFor(mime, title), ruleName); // what verify --json reports, unchanged
    QCOMPARE(safeSaveName(ruleName, mime, fallback), offered);
}

QTEST_GUILESS_MAIN(TestSaveName)
#include "tst_save_name.moc"
