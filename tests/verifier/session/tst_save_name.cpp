#include "verifier/session/save_name.h"

#include <QTest>

using namespace qvn;

namespace {
const QString fallback = QStringLiteral("quorvanecam_media.bin");
}

class TestSaveName : public QObject {
    Q_OBJECT
private slots:
    void offeredName_data();
    void offeredName();
    void longNamesKeepTheirExtension();
};

void TestSaveName::offeredName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("offered");
    QTest::newRow("plain") << "harbour.mov"
                           << "harbour.mov";
    QTest::newRow("folders dropped") << "../../.ssh/authorized_keys"
                                     << "authorized_keys";
    QTest::newRow("absolute path") << "/etc/passwd"
                                   << "passwd";
    QTest::newRow("backslashes") << "..\\..\\clip.mp4"
                                 << "clip.mp4";
    QTest::newRow("only dots") << ".." << fallback;
    QTest::newRow("ends in a slash") << "clips/" << fallback;
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("spaces around") << "  clip.mp4 "
                                   << "clip.mp4";
    QTest::newRow("right-to-left override shown")
        << u"photo\u202Egpj.exe"_qs << u"photo[U+202E]gpj.exe"_qs;
    QTest::newRow("control character shown") << u"a\u0007b.jpg"_qs << u"a[U+0007]b.jpg"_qs;
    QTest::newRow("non-Latin letters stay") << u"写真.jpg"_qs << u"写真.jpg"_qs;
}

void TestSaveName::offeredName() {
    QFETCH(QString, name);
    QFETCH(QString, offered);
    QCOMPARE(safeSaveName(name, fallback), offered);
}

void TestSaveName::longNamesKeepTheirExtension() {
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

QTEST_GUILESS_MAIN(TestSaveName)
#include "tst_save_name.moc"
