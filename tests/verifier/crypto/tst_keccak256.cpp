/*
 * Checks keccak256 against fixed hex digests for an empty input, a short string, and runs of 'a'
 * near one and two block rates. It also checks that a view into a larger buffer hashes only the
 * bytes the view spans.
 */
#include "verifier/crypto/keccak256.h"

#include <QtTest>

using namespace qvn;

class TestKeccak256 : public QObject {
    Q_OBJECT
private slots:
    // Lengths around the 136-byte rate: the padding lands in the last byte of a
    // block, fills a block exactly, or spills into a new one.
    void knownAnswers_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty")
            << QByteArray()
            << QByteArray("c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
        QTest::newRow("abc")
            << QByteArray("abc")
            << QByteArray("4e03657aea45a94fc7d47ba826c8d667c0d1e6e33a64a036ec44f58fa12d6c45");
        QTest::newRow("135 a")
            << QByteArray(135, 'a')
            << QByteArray("34367dc248bbd832f4e3e69dfaac2f92638bd0bbd18f2912ba4ef454919cf446");
        QTest::newRow("136 a")
            << QByteArray(136, 'a')
            << QByteArray("a6c4d403279fe3e0af03729caada8374b5ca54d8065329a3ebcaeb4b60aa386e");
        QTest::newRow("137 a")
            << QByteArray(137, 'a')
            << QByteArray("d869f639c7046b4929fc92a4d988a8b22c55fbadb802c0c66ebcd484f1915f39");
        // 272 is twice the 136-byte rate, so the input fills two whole blocks before the padding
        // needs a block of its own.
        QTest::newRow("272 a")
            << QByteArray(272, 'a')
            << QByteArray("cf7fcd4f705ee749930d19ca84561a9bf62516bd90a471545fa2f49fdc7e63c8");
    }
    void knownAnswers() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        // keccak256 returns raw bytes and toHex gives lower-case hex, so the expected digests must
        // be written in lower case to compare equal.
        QCOMPARE(keccak256(input).toHex(), digest);
    }

    void viewOfLargerBufferHashesOnlyItsBytes() {
        const QByteArray buffer = QByteArray("xxabcyy");
        // sliced(2, 3) starts at offset 2 and takes 3 bytes, "abc" out of "xxabcyy"; an equal
        // digest shows that the surrounding x and y bytes are not hashed.
        QCOMPARE(keccak256(QByteArrayView(buffer).sliced(2, 3)), keccak256("abc"));
    }
};

QTEST_GUILESS_MAIN(TestKeccak256)
#include "tst_keccak256.moc"
