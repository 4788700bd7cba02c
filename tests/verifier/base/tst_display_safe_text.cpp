/*
 * Tests displaySafeText and boundedForDisplay, which prepare arbitrary text for display. In
 * single-line mode, several kinds of character are replaced by [U+XXXX] markers: bidirectional
 * controls, invisible characters, control codes, tag characters, lone surrogates and line breaks.
 * Letters of any script, emoji joiners and markup pass through unchanged, and a tab becomes a
 * space. Multiline mode keeps line breaks, normalising CR LF, CR and the Unicode separators to a
 * line feed, but still marks other characters. boundedForDisplay cuts long text and appends an
 * ellipsis.
 */
#include "verifier/base/display_safe_text.h"

#include <QTest>

using namespace qvn;

class TestDisplaySafeText : public QObject {
    Q_OBJECT
private slots:
    void singleLine_data();
    void singleLine();
    void multiline_data();
    void multiline();
    void bounded_data();
    void bounded();
};

void TestDisplaySafeText::singleLine_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "IMG_2041.png"
                           << "IMG_2041.png";
    QTest::newRow("non-Latin letters stay")
        << u"Über façade — 写真 صورة"_qs << u"Über façade — 写真 صورة"_qs;
    QTest::newRow("right-to-left override")
        << u"invoice\u202Efdp.exe"_qs << u"invoice[U+202E]fdp.exe"_qs;
    QTest::newRow("embeddings and pop")
        << u"a\u202Ab\u202Bc\u202Cd\u202De"_qs << u"a[U+202A]b[U+202B]c[U+202C]d[U+202D]e"_qs;
    QTest::newRow("isolates") << u"\u2066x\u2067y\u2068z\u2069"_qs
                              << u"[U+2066]x[U+2067]y[U+2068]z[U+2069]"_qs;
    QTest::newRow("marks") << u"a\u200Eb\u200Fc\u061Cd"_qs << u"a[U+200E]b[U+200F]c[U+061C]d"_qs;
    QTest::newRow("zero width space, word joiner, BOM")
        << u"a\u200Bb\u2060c\uFEFFd"_qs << u"a[U+200B]b[U+2060]c[U+FEFF]d"_qs;
    QTest::newRow("joiners that shape emoji stay")
        << u"👩\u200D💻 \u200C"_qs << u"👩\u200D💻 \u200C"_qs;
    // The C1 control U+0085 is marked just like the C0 controls and DEL.
    QTest::newRow("controls") << u"a\u0000b\u0007c\u001Bd\u007Fe\u0085"_qs
                              << u"a[U+0000]b[U+0007]c[U+001B]d[U+007F]e[U+0085]"_qs;
    // A character outside the basic plane is marked by its full code point, not by its two UTF-16
    // halves.
    QTest::newRow("tag characters outside the basic plane")
        << u"a\U000E0041b"_qs << u"a[U+E0041]b"_qs;
    // Each unpaired half is marked by its own value, including a high surrogate at the very end.
    QTest::newRow("lone surrogates") << u"a"_qs + QChar(char16_t(0xD83D)) + u"b"_qs +
                                            QChar(char16_t(0xDC00)) + QChar(char16_t(0xD800))
                                     << u"a[U+D83D]b[U+DC00][U+D800]"_qs;
    // A valid pair is kept whole, and only the unpaired low surrogate that follows it is marked.
    QTest::newRow("a pair stays, the half after it does not")
        << u"😀"_qs + QChar(char16_t(0xDE00)) << u"😀[U+DE00]"_qs;
    QTest::newRow("Hangul filler") << u"a\u3164b"_qs << u"a[U+3164]b"_qs;
    QTest::newRow("tab becomes a space") << u"a\tb"_qs << u"a b"_qs;
    QTest::newRow("line breaks shown in one line")
        << u"a\nb\rc\u2028d"_qs << u"a[U+000A]b[U+000D]c[U+2028]d"_qs;
    QTest::newRow("markup is only text") << "<b>bold</b>"
                                         << "<b>bold</b>";
}

void TestDisplaySafeText::singleLine() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(displaySafeText(input), expected);
}

void TestDisplaySafeText::multiline_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line feed stays") << u"a\nb"_qs << u"a\nb"_qs;
    // CR LF collapses to a single line feed, not two.
    QTest::newRow("CR LF and CR") << u"a\r\nb\rc"_qs << u"a\nb\nc"_qs;
    QTest::newRow("Unicode separators") << u"a\u2028b\u2029c"_qs << u"a\nb\nc"_qs;
    QTest::newRow("override still shown") << u"a\n\u202Eb"_qs << u"a\n[U+202E]b"_qs;
}

void TestDisplaySafeText::multiline() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(displaySafeText(input, true), expected);
}

void TestDisplaySafeText::bounded_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short stays") << u"abc"_qs << u"abc"_qs;
    QTest::newRow("exactly the bound") << u"abcd"_qs << u"abcd"_qs;
    // Text longer than 4 keeps its first 4 UTF-16 units and appends an ellipsis that is not
    // counted in the bound, so abcdef gives abcd….
    QTest::newRow("cut") << u"abcdef"_qs << u"abcd…"_qs;
    // A cut at 4 would split the emoji's surrogate pair, so the cut falls before the emoji, giving
    // abc and then the ellipsis.
    QTest::newRow("never half a pair") << u"abc😀x"_qs << u"abc…"_qs;
}

void TestDisplaySafeText::bounded() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(boundedForDisplay(input, 4), expected);
}

QTEST_GUILESS_MAIN(TestDisplaySafeText)
#include "tst_display_safe_text.moc"
