/*
 * Checks eip55Address, which turns text into the mixed-case checksummed address or returns
 * nullopt. Each listed address must map to itself from any letter case, with either prefix case or
 * none, and with whitespace at the ends. Malformed lengths, characters and sizes must give
 * nullopt.
 */
#include "verifier/crypto/eip55_address.h"

#include <QtTest>

using namespace qvn;

class TestEip55Address : public QObject {
    Q_OBJECT
private slots:
    // The published vectors: each is its own checksummed form, whatever case
    // and prefix it is given in.
    void knownAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("all caps 1") << "0x52908400098527886E0F7030069857D2E4169EE7";
        QTest::newRow("all caps 2") << "0x8617E340B3D01FA5F11F306F4090FD50E238070D";
        QTest::newRow("all lower 1") << "0xde709f2102306220921060314715629080e2fb77";
        QTest::newRow("all lower 2") << "0x27b1fdb04752bbc536007a920d24acb045561c26";
        QTest::newRow("mixed 1") << "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";
        QTest::newRow("mixed 2") << "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359";
        QTest::newRow("mixed 3") << "0xdbF03B407c01E7cD3CBea99509d93f8DDDC8C6FB";
        QTest::newRow("mixed 4") << "0xD1220A0cf47c7B9Be7A2E6BA89F429762e7b9aDb";
    }
    void knownAddresses() {
        QFETCH(QString, address);
        // Dropping the two-character prefix lets the case of the 40 digits be changed on its own.
        const QString digits = address.mid(2);
        QCOMPARE(eip55Address(address), address);
        QCOMPARE(eip55Address(QStringLiteral("0x") + digits.toLower()), address);
        // An upper-case "0X", a leading space and a trailing newline are all accepted.
        QCOMPARE(eip55Address(QStringLiteral(" 0X") + digits.toUpper() + QStringLiteral("\n")),
                 address);
        // Digits with no prefix at all still yield the prefixed, checksummed form.
        QCOMPARE(eip55Address(digits.toLower()), address);
    }

    void notAnAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("prefix alone") << "0x";
        QTest::newRow("39 digits") << "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAe";
        QTest::newRow("41 digits") << "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed0";
        QTest::newRow("not hexadecimal") << "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeg";
        // The right length but with an inner space, so whitespace is trimmed only at the ends.
        QTest::newRow("space inside") << "0x5aAeb6053F3E94C9b9A09f3366 435E7Ef1BeAed";
        // A 64-digit hash-sized value is refused by its length.
        QTest::newRow("32-byte hash")
            << "0xc3e39659a5ce4f496b757c72566fb83105a3a20b000f173d2b6341f91c5a522e";
        // A full-width digit is not accepted as hexadecimal.
        QTest::newRow("full-width digits") << u"0x５aAeb6053F3E94C9b9A09f33669435E7Ef1BeAe"_qs;
    }
    void notAnAddress() {
        QFETCH(QString, text);
        QCOMPARE(eip55Address(text), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestEip55Address)
#include "tst_eip55_address.moc"
