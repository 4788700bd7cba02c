/*
 * Pins the message format ForwardedPaths uses for absolute file paths: the bytes QVNF, a
 * big-endian 32-bit path count, then for each path a big-endian 32-bit byte length followed by its
 * UTF-8 bytes. The helpers build messages by hand with a count that may differ from the paths
 * given, so decode meets input that encode never makes. decode must report complete, incomplete
 * for every strict prefix of a valid message, or malformed with no paths. encode drops paths it
 * cannot send and keeps at most maxPaths.
 */
#include "forwarded_paths.h"

#include <QtEndian>
#include <QtTest>

using namespace qvn::host;
using Status = ForwardedPaths::Status;

namespace {

// Most significant byte first, so 2 becomes the bytes 00 00 00 02, as the pinned layout below
// shows.
QByteArray u32(quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// count is written as given, not taken from paths, so a header can promise more entries than
// follow.
QByteArray message(const QList<QByteArray> &paths, quint32 count) {
    QByteArray out = "QVNF" + u32(count);
    for (const QByteArray &path : paths)
        out += u32(quint32(path.size())) + path;
    return out;
}

QByteArray message(const QList<QByteArray> &paths) {
    return message(paths, quint32(paths.size()));
}

} // namespace

class TestForwardedPaths : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("one") << QStringList{"/home/ada/harbour.qvnproof"};
        QTest::newRow("several, in order")
            << QStringList{"/b/2.qvnproof", "/a/1.qvnproof", "/c/Trip día 3 ✓.qvnproof"};
    }
    void roundTrip() {
        QFETCH(QStringList, paths);
        const QByteArray bytes = ForwardedPaths::encode(paths);
        const ForwardedPaths::Decoded decoded = ForwardedPaths::decode(bytes);
        QCOMPARE(decoded.status, Status::complete);
        QCOMPARE(decoded.paths, paths);
    }

    void layoutIsPinned() {
        // 4 magic bytes + 4 count bytes + (4 + 2) for "/a" + (4 + 3) for "/bc" gives 21 bytes.
        QCOMPARE(ForwardedPaths::encode({"/a", "/bc"}),
                 QByteArray("QVNF\0\0\0\x02\0\0\0\x02/a\0\0\0\x03/bc", 21));
    }

    void everyPrefixIsIncomplete() {
        const QByteArray bytes = ForwardedPaths::encode({"/x/one.qvnproof", "/y/two.qvnproof"});
        // Each strict prefix, the empty one included, is incomplete rather than malformed, so a
        // reader can wait for more bytes.
        for (qsizetype n = 0; n < bytes.size(); ++n)
            QCOMPARE(ForwardedPaths::decode(bytes.left(n)).status, Status::incomplete);
    }

    void encodeLeavesOutWhatCannotBeSent() {
        // One slash plus maxPathBytes letters is one byte over the limit.
        const QString tooLong = "/" + QString(ForwardedPaths::maxPathBytes, QLatin1Char('a'));
        const QStringList paths = {"relative.qvnproof", "", tooLong, "/ok.qvnproof",
                                   QString::fromUtf8("/nul\0x", 6)};
        // Relative, empty, over-long and NUL-holding paths are all dropped; only "/ok.qvnproof"
        // survives.
        QCOMPARE(ForwardedPaths::decode(ForwardedPaths::encode(paths)).paths,
                 QStringList{"/ok.qvnproof"});

        QStringList many;
        for (int i = 0; i < ForwardedPaths::maxPaths + 5; ++i)
            many << QStringLiteral("/d/%1.qvnproof").arg(i);
        const ForwardedPaths::Decoded decoded =
            ForwardedPaths::decode(ForwardedPaths::encode(many));
        QCOMPARE(decoded.status, Status::complete);
        // The first maxPaths entries are kept in order, the five extra ones are dropped, and the
        // result still decodes as complete.
        QCOMPARE(decoded.paths, many.mid(0, ForwardedPaths::maxPaths));
    }

    void malformedInputIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("wrong magic") << QByteArray("QVNX\0\0\0\0", 8);
        QTest::newRow("wrong magic, short") << QByteArray("X");
        QTest::newRow("http request") << QByteArray("GET / HTTP/1.1\r\n\r\n");
        // Only a header follows, yet a count above maxPaths is refused outright instead of waiting
        // as incomplete.
        QTest::newRow("too many paths") << message({}, ForwardedPaths::maxPaths + 1);
        QTest::newRow("huge count") << message({}, 0xFFFFFFFFu);
        QTest::newRow("empty path") << message({QByteArray()});
        QTest::newRow("path too long")
            << message({"/" + QByteArray(ForwardedPaths::maxPathBytes, 'a')});
        // A length of 0xFFFFFFFF with one byte after it is refused, not waited for.
        QTest::newRow("huge length") << QByteArray("QVNF\0\0\0\x01\xFF\xFF\xFF\xFF/", 13);
        QTest::newRow("relative path") << message({"a.qvnproof"});
        QTest::newRow("bad UTF-8") << message({"/a\xC3(.qvnproof"});
        // Byte sequences that strict UTF-8 decoding rejects are refused as well as outright
        // invalid ones.
        QTest::newRow("overlong UTF-8") << message({"/\xC0\xAF.qvnproof"});
        QTest::newRow("NUL in path") << message({QByteArray("/a\0b", 4)});
        // Anything after a complete message, even a whole second message, makes the input
        // malformed.
        QTest::newRow("trailing byte") << message({"/a.qvnproof"}) + "x";
        QTest::newRow("second message") << message({"/a.qvnproof"}) + message({"/b.qvnproof"});
        QTest::newRow("beyond the size bound")
            << message({"/a"}) + QByteArray(ForwardedPaths::maxMessageBytes, 'x');
    }
    void malformedInputIsRefused() {
        QFETCH(QByteArray, bytes);
        const ForwardedPaths::Decoded decoded = ForwardedPaths::decode(bytes);
        QCOMPARE(decoded.status, Status::malformed);
        // A refused message yields no paths at all, not the ones read before the fault.
        QVERIFY(decoded.paths.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestForwardedPaths)
#include "tst_forwarded_paths.moc"
