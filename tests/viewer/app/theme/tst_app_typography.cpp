#include "viewer/app/theme/app_typography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace qvn;

// The type scale and colours themselves are seen in the screenshots
// (make screenshots); what is checked here is that the families they name come
// from the program's own resources, never from the machine.
class TestAppTypography : public QObject {
    Q_OBJECT
private slots:
    void bundledFontsServeTheFamilies();
};

void TestAppTypography::bundledFontsServeTheFamilies() {
    QVERIFY(QFile::exists(QStringLiteral(":/qvn/fonts/Inter-OFL.txt")));
    QVERIFY(QFile::exists(QStringLiteral(":/qvn/fonts/SpaceMono-OFL.txt")));
    QFile licence(QStringLiteral(":/qvn/fonts/SpaceMono-OFL.txt"));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("SIL OPEN FONT LICENSE Version 1.1"));

    QVERIFY(registerAppFonts());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Space Mono")));
    for (int weight : {400, 500, 600, 700, 800}) {
        QFont font(QStringLiteral("Inter"));
        font.setWeight(QFont::Weight(weight));
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Inter"));
        QCOMPARE(int(info.weight()), weight);
    }
    QFont mono(QStringLiteral("Space Mono"));
    mono.setWeight(QFont::Bold);
    QCOMPARE(QFontInfo(mono).family(), QStringLiteral("Space Mono"));
    QCOMPARE(int(QFontInfo(mono).weight()), 700);
}

QTEST_MAIN(TestAppTypography)
#include "tst_app_typography.moc"
